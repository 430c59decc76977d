// The script parser of script.h. Milliseconds may carry up to six decimals, so a recorded
// session can stamp its keys to the nanosecond of machine time they reached the keyboard.
#include "host/script.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "host/keys.h"
#include "host/layouts.h"
#include "files/replace_file.h"
#include "pc/pc.h"

namespace host {

ScriptError::ScriptError(int line, const std::string& message)
    : std::runtime_error(message), Line(line) {}

static std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "12", "12.5", "0.000001": milliseconds to nanoseconds, exactly.
static std::optional<int64_t> ParseMilliseconds(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int64_t whole = 0;
  size_t i = 0;
  for (; i < s.size() && IsDigit(s[i]); i++) {
    whole = whole * 10 + (s[i] - '0');
    if (whole > 1'000'000'000'000) return std::nullopt;  // some thirty years: surely a slip
  }
  if (i == 0) return std::nullopt;
  int64_t fraction = 0;
  if (i < s.size()) {
    if (s[i] != '.') return std::nullopt;
    i++;
    int digits = 0;
    for (; i < s.size() && IsDigit(s[i]); i++, digits++) {
      if (digits == 6) return std::nullopt;
      fraction = fraction * 10 + (s[i] - '0');
    }
    if (digits == 0 || i < s.size()) return std::nullopt;
    for (; digits < 6; digits++) fraction *= 10;
  }
  return whole * 1'000'000 + fraction;
}

std::optional<uint32_t> ParseClock(std::string_view s) {
  // HH:MM:SS.CC, each field exactly two digits.
  if (s.size() != 11 || s[2] != ':' || s[5] != ':' || s[8] != '.') return std::nullopt;
  int field[4];
  for (int f = 0; f < 4; f++) {
    char a = s[f * 3], b = s[f * 3 + 1];
    if (!IsDigit(a) || !IsDigit(b)) return std::nullopt;
    field[f] = (a - '0') * 10 + (b - '0');
  }
  if (field[0] > 23 || field[1] > 59 || field[2] > 59) return std::nullopt;
  return uint32_t(((field[0] * 60 + field[1]) * 60 + field[2]) * 100 + field[3]);
}

std::string FormatClock(uint32_t hundredths) {
  hundredths %= 8'640'000;
  char buf[16];
  snprintf(buf, sizeof buf, "%02u:%02u:%02u.%02u", hundredths / 360000, hundredths / 6000 % 60,
           hundredths / 100 % 60, hundredths % 100);
  return buf;
}

std::string FormatMilliseconds(int64_t ns) {
  std::string text = std::to_string(ns / 1'000'000);
  int64_t fraction = ns % 1'000'000;
  if (fraction != 0) {
    char buf[8];
    snprintf(buf, sizeof buf, "%06lld", static_cast<long long>(fraction));
    std::string digits = buf;
    while (digits.back() == '0') digits.pop_back();
    text += "." + digits;
  }
  return text;
}

// The whole UTF-8 character that starts (or continues) at text[i], for messages: never half
// of one.
static std::string WholeCharacter(std::string_view text, size_t i) {
  while (i > 0 && (uint8_t(text[i]) & 0xC0) == 0x80) --i;
  const uint8_t lead = uint8_t(text[i]);
  size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  length = std::min(length, text.size() - i);
  return std::string(text.substr(i, length));
}

static char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// The files the program reads in its folder, as its description names them. Case is ignored:
// a case-insensitive folder would make them one.
bool IsProgramFile(std::string_view path, const char* const* ownFiles) {
  std::string name(path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1));
  for (char& c : name) c = Lower(c);
  for (const char* const* p = ownFiles; p && *p; ++p)
    if (files::NameMatches(name, *p)) return true;
  return false;
}

// A recording's note of a file the program read: "# file NAME fnv1a64:HEX", a comment to
// readers that do not know it. Anything else after a # stays a comment.
static std::optional<FileHash> FileNote(std::string_view line) {
  if (line.substr(0, 7) != "# file ") return std::nullopt;
  line.remove_prefix(7);
  size_t space = line.find(' ');
  if (space == std::string_view::npos || space == 0) return std::nullopt;
  std::string_view name = line.substr(0, space), hash = Trim(line.substr(space + 1));
  if (hash.size() != 24 || hash.substr(0, 8) != "fnv1a64:") return std::nullopt;
  for (char c : hash.substr(8))
    if (!IsDigit(c) && (c < 'a' || c > 'f')) return std::nullopt;
  return FileHash{std::string(name), std::string(hash)};
}

// Where the quoted character of a `press` line ends (just after its closing quote), given
// where the opening quote is; npos when it is not closed. The quotes hold nothing or one
// character, which may itself be a quote or a #.
static size_t QuotedEnd(std::string_view s, size_t open) {
  size_t i = open + 1;
  if (i < s.size() && s[i] == '"' && (i + 1 >= s.size() || s[i + 1] != '"')) return i + 1;  // ""
  if (i >= s.size()) return std::string_view::npos;
  size_t n = 1;
  const uint8_t lead = uint8_t(s[i]);
  if ((lead & 0xE0) == 0xC0) n = 2;
  else if ((lead & 0xF0) == 0xE0) n = 3;
  else if ((lead & 0xF8) == 0xF0) n = 4;
  i += n;
  return i < s.size() && s[i] == '"' ? i + 1 : std::string_view::npos;
}

const ScriptReader::CommandWord ScriptReader::kCommandWords[] = {
    {"wait", &ScriptReader::WaitLine},     {"press", &ScriptReader::PressLine},
    {"release", &ScriptReader::ReleaseLine}, {"tap", &ScriptReader::TapLine},
    {"type", &ScriptReader::TypeLine},     {"shot", &ScriptReader::FileLine},
    {"screen", &ScriptReader::FileLine},   {"dump", &ScriptReader::FileLine},
    {"clock", &ScriptReader::ClockLine},   {"layout", &ScriptReader::LayoutLine},
    {"close", &ScriptReader::CloseLine},
};

static ScriptCommand Make(ScriptCommand::Kind what, int64_t ns = 0, uint16_t usage = 0) {
  ScriptCommand c;
  c.What = what;
  c.Nanoseconds = ns;
  c.Usage = usage;
  return c;
}

ScriptReader::ScriptReader(std::string_view text, const char* const* ownFiles)
    : rest_(text), ownFiles_(ownFiles) {
  // A byte-order mark some editors put at the start is no part of the first command.
  if (rest_.substr(0, 3) == "\xEF\xBB\xBF") rest_.remove_prefix(3);
}

std::optional<ScriptCommand> ScriptReader::Next() {
  while (pending_.empty()) {
    if (typedAt_ < typed_.size())
      SpellNextCharacter();
    else if (!ReadLine())
      return std::nullopt;
  }
  ScriptCommand c = std::move(pending_.front());
  pending_.pop_front();
  return c;
}

bool ScriptReader::ReadLine() {
  if (rest_.empty()) return false;
  typed_ = {};
  typedAt_ = 0;
  line_++;
  size_t end = rest_.find('\n');
  std::string_view raw = rest_.substr(0, end);
  rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
  std::string_view s = raw;
  // A comment runs to the end of the line, but `type` types a # like any other character.
  std::string_view head = Trim(s);
  if (notes_)
    if (std::optional<FileHash> note = FileNote(head)) notes_->push_back(*note);
  if (head.substr(0, 5) != "type " && head != "type") {
    // The quoted character of a press may be a # itself.
    size_t from = 0, quote = s.find('"');
    if (head.substr(0, 6) == "press " && quote != std::string_view::npos && s.find('#') > quote)
      from = std::min(QuotedEnd(s, quote), s.size());
    size_t hash = s.find('#', from);
    if (hash != std::string_view::npos) s = s.substr(0, hash);
  }
  s = Trim(s);
  if (s.empty()) return true;
  size_t space = s.find_first_of(" \t");
  std::string_view word = s.substr(0, space);
  std::string_view arg = Trim(space == std::string_view::npos ? "" : s.substr(space + 1));
  for (const CommandWord& command : kCommandWords) {
    if (command.Word == word) {
      (this->*command.Handle)(word, arg, raw);
      return true;
    }
  }
  throw ScriptError(line_, "unknown command \"" + std::string(word) + "\"");
}

void ScriptReader::Add(ScriptCommand c) {
  c.Line = line_;
  if (c.What == ScriptCommand::Wait && c.Nanoseconds > 0) waited_ = true;
  if (c.What == ScriptCommand::Press || c.What == ScriptCommand::Release) {
    if (c.What == ScriptCommand::Press) c.Character = given_ ? *given_ : layout_.Character(c.Usage);
    layout_.Key(c.Usage, c.What == ScriptCommand::Press);
  }
  pending_.push_back(std::move(c));
}

uint16_t ScriptReader::Key(std::string_view name) const {
  if (name.empty()) throw ScriptError(line_, "a key name is missing");
  std::optional<uint16_t> usage = KeyUsage(name);
  if (!usage) throw ScriptError(line_, "unknown key name \"" + std::string(name) + "\"");
  return *usage;
}

void ScriptReader::WaitLine(std::string_view, std::string_view arg, std::string_view) {
  std::optional<int64_t> ns = ParseMilliseconds(arg);
  if (!ns) throw ScriptError(line_, "wait needs a number of milliseconds");
  Add(Make(ScriptCommand::Wait, *ns));
}

void ScriptReader::PressLine(std::string_view, std::string_view arg, std::string_view) {
  // press KEY "c": the key gives the character c (a recording of a layout writes these);
  // press KEY "": it gives none.
  size_t quote = arg.find('"');
  if (quote == std::string_view::npos) {
    Add(Make(ScriptCommand::Press, 0, Key(arg)));
    return;
  }
  const uint16_t usage = Key(Trim(arg.substr(0, quote)));
  if (QuotedEnd(arg, quote) != arg.size())
    throw ScriptError(line_, "press KEY \"c\" needs one character in quotes, or none");
  std::string_view inside = arg.substr(quote + 1, arg.size() - quote - 2);
  if (!IsTypingUsage(usage))
    throw ScriptError(line_, "only letters, digits, punctuation and Space give a character");
  if (inside.empty()) {
    given_ = pc::kNoCharacter;
  } else {
    std::optional<char32_t> c = OneCodePoint(inside);
    if (!c || Cp437Of(*c) == pc::kNoCharacter)
      throw ScriptError(line_, "\"" + std::string(inside) + "\" is no character of code page 437");
    given_ = Cp437Of(*c);
  }
  Add(Make(ScriptCommand::Press, 0, usage));
  given_.reset();
}

void ScriptReader::ReleaseLine(std::string_view, std::string_view arg, std::string_view) {
  Add(Make(ScriptCommand::Release, 0, Key(arg)));
}

void ScriptReader::TapLine(std::string_view, std::string_view arg, std::string_view) {
  const uint16_t usage = Key(arg);
  Add(Make(ScriptCommand::Press, 0, usage));
  Add(Make(ScriptCommand::Wait, kTapNanoseconds));
  Add(Make(ScriptCommand::Release, 0, usage));
  Add(Make(ScriptCommand::Wait, kTapNanoseconds));
}

void ScriptReader::TypeLine(std::string_view, std::string_view, std::string_view raw) {
  // The rest of the line exactly as written after the one blank that ends the word; its
  // characters are spelt out one at a time as they are read.
  std::string_view typed = raw.substr(raw.find("type") + 4);
  if (!typed.empty()) typed.remove_prefix(1);
  while (!typed.empty() && typed.back() == '\r') typed.remove_suffix(1);
  typed_ = typed;
  typedAt_ = 0;
  if (!typed.empty()) waited_ = true;  // its taps take time
}

void ScriptReader::SpellNextCharacter() {
  uint16_t usage;
  bool shift, altGr = false;
  int16_t character = pc::kBiosTable;
  if (const Layout* l = layout_.Current(); l && !l->BiosOwn) {
    // The keys of the chosen layout, AltGr being Right Alt; the key's character is the one
    // the layout gives with those held, as a press of it would give.
    size_t n = 1;
    while (typedAt_ + n < typed_.size() && (uint8_t(typed_[typedAt_ + n]) & 0xC0) == 0x80) n++;
    std::string_view one = typed_.substr(typedAt_, n);
    typedAt_ += n;
    std::optional<char32_t> ch = OneCodePoint(one);
    // Only what the machine can show: a key whose character it drops types nothing.
    std::optional<TypingKeys> k =
        ch && Cp437Of(*ch) != pc::kNoCharacter ? KeysTyping(*l, *ch) : std::nullopt;
    if (!k)
      throw ScriptError(line_, "no key of the " + std::string(l->Name) +
                                   " layout types the character \"" + std::string(one) + "\"");
    usage = k->Usage, shift = k->Shift, altGr = k->AltGr;
    if (shift) layout_.Key(kUsageLeftShift, true);
    if (altGr) layout_.Key(kUsageRightAlt, true);
    character = layout_.Character(usage);
    if (altGr) layout_.Key(kUsageRightAlt, false);
    if (shift) layout_.Key(kUsageLeftShift, false);
  } else {
    std::optional<TypedKey> k = KeyForChar(typed_[typedAt_]);
    if (!k)
      throw ScriptError(line_, "no key types the character \"" + WholeCharacter(typed_, typedAt_) + "\"");
    typedAt_++;
    usage = k->Usage, shift = k->Shift;
  }
  // Straight into the queue: the layout's keys stay as they were around a typed character.
  auto step = [&](ScriptCommand::Kind what, int64_t ns, uint16_t key) {
    pending_.push_back(Make(what, ns, key));
    pending_.back().Line = line_;
  };
  if (shift) step(ScriptCommand::Press, 0, kUsageLeftShift);
  if (altGr) step(ScriptCommand::Press, 0, kUsageRightAlt);
  step(ScriptCommand::Press, 0, usage);
  pending_.back().Character = character;
  step(ScriptCommand::Wait, kTapNanoseconds, 0);
  step(ScriptCommand::Release, 0, usage);
  step(ScriptCommand::Wait, kTapNanoseconds, 0);
  if (altGr) step(ScriptCommand::Release, 0, kUsageRightAlt);
  if (shift) step(ScriptCommand::Release, 0, kUsageLeftShift);
}

void ScriptReader::FileLine(std::string_view word, std::string_view arg, std::string_view) {
  if (arg.empty()) throw ScriptError(line_, std::string(word) + " needs a file name");
  // A script writes pictures and dumps of its own, never the files the programs read.
  if (IsProgramFile(arg, ownFiles_))
    throw ScriptError(line_, std::string(word) + " may not write the game's own file \"" +
                                 std::string(arg) + "\"");
  ScriptCommand c = Make(word == "shot"     ? ScriptCommand::Shot
                         : word == "screen" ? ScriptCommand::Screen
                                            : ScriptCommand::Dump);
  c.File = std::string(arg);
  Add(std::move(c));
}

void ScriptReader::ClockLine(std::string_view, std::string_view arg, std::string_view) {
  std::optional<uint32_t> h = ParseClock(arg);
  if (!h) throw ScriptError(line_, "clock needs a time of day as HH:MM:SS.CC");
  if (!waited_) {
    startTimeOfDay_ = *h;
    return;
  }
  ScriptCommand c = Make(ScriptCommand::Clock);
  c.Hundredths = *h;
  Add(std::move(c));
}

void ScriptReader::LayoutLine(std::string_view, std::string_view arg, std::string_view) {
  const Layout* l = FindLayout(arg);
  if (!l)
    throw ScriptError(line_, "unknown layout \"" + std::string(arg) + "\" (there are " +
                                 LayoutNames() + ")");
  layout_.SetLayout(l);
}

void ScriptReader::CloseLine(std::string_view, std::string_view arg, std::string_view) {
  if (!arg.empty()) throw ScriptError(line_, "close takes nothing after it");
  Add(Make(ScriptCommand::Close));
}

Script ParseScript(std::string text, const char* const* ownFiles) {
  Script script;
  script.Text = std::move(text);
  script.OwnFiles = ownFiles;
  ScriptReader reader(script.Text, ownFiles);
  reader.KeepFileNotes(&script.FileHashes);
  while (reader.Next()) {
  }
  script.StartTimeOfDay = reader.StartTimeOfDay();
  return script;
}

std::vector<ScriptCommand> ScriptCommands(const Script& script) {
  std::vector<ScriptCommand> commands;
  ScriptReader reader(script.Text, script.OwnFiles);
  while (std::optional<ScriptCommand> c = reader.Next()) commands.push_back(std::move(*c));
  return commands;
}

Script LoadScript(const std::string& path, const char* const* ownFiles) {
  const std::string cannot = "cannot read the script " + path;
  // A regular file or a pipe, looked at before it is opened: a device or a folder is no
  // script, and opening some devices does things of its own.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) throw ScriptError(0, cannot + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode))
    throw ScriptError(0, cannot + ": not a regular file or a pipe");
  if (S_ISREG(st.st_mode) && uint64_t(st.st_size) > kMaxScriptBytes)
    throw ScriptError(0, cannot + ": larger than 64 MiB");
  // Read whole, with no spare room for a regular file.
  std::string text;
  if (int e = files::ReadWholeFile(path, text, kMaxScriptBytes))
    throw ScriptError(0, cannot + ": " + (e == EFBIG ? "larger than 64 MiB" : std::strerror(e)));
  return ParseScript(std::move(text), ownFiles);
}

}  // namespace host
