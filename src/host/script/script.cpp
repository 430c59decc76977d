// The script parser of script.h. Milliseconds may carry up to six decimals, so a recorded
// session can stamp its keys to the nanosecond of machine time they reached the keyboard.
#include "host/script/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/keys.h"
#include "host/layouts.h"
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

// The files the programs read in their folder: the pictures, the levels (and what the editor
// keeps beside them) and the settings file. Case is ignored: a case-insensitive folder would
// make them one.
static bool IsProgramFile(std::string_view path) {
  std::string name(path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1));
  for (char& c : name) c = Lower(c);
  auto ends = [&](std::string_view tail) {
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  return ends(".pcx") || name.rfind("zklevel.", 0) == 0 || name == "zkrent.cfg";
}

std::vector<ScriptCommand> StrokeCommands(const Script& script, const ScriptCommand& type,
                                          uint32_t stroke) {
  const TypedStroke& k = script.Typed[type.TypedFirst + stroke];
  auto command = [&](ScriptCommand::Kind what, int64_t ns, uint16_t usage) {
    ScriptCommand c;
    c.What = what;
    c.Nanoseconds = ns;
    c.Usage = usage;
    c.Line = type.Line;
    return c;
  };
  std::vector<ScriptCommand> out;
  if (k.Shift) out.push_back(command(ScriptCommand::Press, 0, kUsageLeftShift));
  if (k.AltGr) out.push_back(command(ScriptCommand::Press, 0, kUsageRightAlt));
  out.push_back(command(ScriptCommand::Press, 0, k.Usage));
  out.back().Character = k.Character;
  out.push_back(command(ScriptCommand::Wait, kTapNanoseconds, 0));
  out.push_back(command(ScriptCommand::Release, 0, k.Usage));
  out.push_back(command(ScriptCommand::Wait, kTapNanoseconds, 0));
  if (k.AltGr) out.push_back(command(ScriptCommand::Release, 0, kUsageRightAlt));
  if (k.Shift) out.push_back(command(ScriptCommand::Release, 0, kUsageLeftShift));
  return out;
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

Script ParseScript(std::string_view text) {
  Script script;
  // A byte-order mark some editors put at the start is no part of the first command.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool waited = false;
  int line = 0;
  auto make = [](ScriptCommand::Kind what, int64_t ns = 0, uint16_t usage = 0) {
    ScriptCommand c;
    c.What = what;
    c.Nanoseconds = ns;
    c.Usage = usage;
    return c;
  };
  // The layout a `layout` line chose, and the keys held so far: they decide what each
  // press gives as its character. Without a layout line every press leaves that to the
  // BIOS's own table.
  LayoutState layout(nullptr);
  std::optional<int16_t> given;  // the character a `press KEY "c"` names
  auto add = [&](ScriptCommand c) {
    c.Line = line;
    if (c.What == ScriptCommand::Wait && c.Nanoseconds > 0) waited = true;
    if (c.What == ScriptCommand::Press || c.What == ScriptCommand::Release) {
      if (c.What == ScriptCommand::Press) c.Character = given ? *given : layout.Character(c.Usage);
      layout.Key(c.Usage, c.What == ScriptCommand::Press);
    }
    script.Commands.push_back(std::move(c));
  };
  auto key = [&](std::string_view name) -> uint16_t {
    if (name.empty()) throw ScriptError(line, "a key name is missing");
    std::optional<uint16_t> usage = KeyUsage(name);
    if (!usage) throw ScriptError(line, "unknown key name \"" + std::string(name) + "\"");
    return *usage;
  };
  auto tap = [&](uint16_t usage) {
    add(make(ScriptCommand::Press, 0, usage));
    add(make(ScriptCommand::Wait, kTapNanoseconds));
    add(make(ScriptCommand::Release, 0, usage));
    add(make(ScriptCommand::Wait, kTapNanoseconds));
  };

  while (!text.empty()) {
    line++;
    size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    std::string_view s = raw;
    // A comment runs to the end of the line, but `type` types a # like any other character.
    std::string_view head = Trim(s);
    if (std::optional<FileHash> note = FileNote(head)) script.FileHashes.push_back(*note);
    if (head.substr(0, 5) != "type " && head != "type") {
      // The quoted character of a press may be a # itself.
      size_t from = 0, quote = s.find('"');
      if (head.substr(0, 6) == "press " && quote != std::string_view::npos &&
          s.find('#') > quote)
        from = std::min(QuotedEnd(s, quote), s.size());
      size_t hash = s.find('#', from);
      if (hash != std::string_view::npos) s = s.substr(0, hash);
    }
    s = Trim(s);
    if (s.empty()) continue;
    size_t space = s.find_first_of(" \t");
    std::string_view word = s.substr(0, space);
    std::string_view rest = space == std::string_view::npos ? "" : s.substr(space + 1);
    std::string_view arg = Trim(rest);

    if (word == "wait") {
      std::optional<int64_t> ns = ParseMilliseconds(arg);
      if (!ns) throw ScriptError(line, "wait needs a number of milliseconds");
      add(make(ScriptCommand::Wait, *ns));
    } else if (word == "press") {
      // press KEY "c": the key gives the character c (a recording of a layout writes these);
      // press KEY "": it gives none.
      size_t quote = arg.find('"');
      if (quote == std::string_view::npos) {
        add(make(ScriptCommand::Press, 0, key(arg)));
      } else {
        const uint16_t usage = key(Trim(arg.substr(0, quote)));
        if (QuotedEnd(arg, quote) != arg.size())
          throw ScriptError(line, "press KEY \"c\" needs one character in quotes, or none");
        std::string_view inside = arg.substr(quote + 1, arg.size() - quote - 2);
        if (!IsTypingUsage(usage))
          throw ScriptError(line, "only letters, digits, punctuation and Space give a character");
        if (inside.empty()) {
          given = pc::kNoCharacter;
        } else {
          std::optional<char32_t> c = OneCodePoint(inside);
          if (!c || Cp437Of(*c) == pc::kNoCharacter)
            throw ScriptError(line, "\"" + std::string(inside) +
                                        "\" is no character of code page 437");
          given = Cp437Of(*c);
        }
        add(make(ScriptCommand::Press, 0, usage));
        given.reset();
      }
    } else if (word == "release") {
      add(make(ScriptCommand::Release, 0, key(arg)));
    } else if (word == "tap") {
      tap(key(arg));
    } else if (word == "type") {
      // The rest of the line exactly as written after the one blank that ends the word.
      std::string_view typed = raw.substr(raw.find("type") + 4);
      if (!typed.empty()) typed.remove_prefix(1);
      while (!typed.empty() && typed.back() == '\r') typed.remove_suffix(1);
      ScriptCommand c = make(ScriptCommand::Type);
      c.TypedFirst = uint32_t(script.Typed.size());
      if (const Layout* l = layout.Current(); l && !l->BiosOwn) {
        // The keys of the chosen layout, AltGr being Right Alt; each key's character is the
        // one the layout gives with those held, as a press of it would give.
        size_t i = 0;
        while (i < typed.size()) {
          size_t n = 1;
          while (i + n < typed.size() && (uint8_t(typed[i + n]) & 0xC0) == 0x80) n++;
          std::string_view one = typed.substr(i, n);
          i += n;
          std::optional<char32_t> ch = OneCodePoint(one);
          // Only what the machine can show: a key whose character it drops types nothing.
          std::optional<TypingKeys> k =
              ch && Cp437Of(*ch) != pc::kNoCharacter ? KeysTyping(*l, *ch) : std::nullopt;
          if (!k)
            throw ScriptError(line, "no key of the " + std::string(l->Name) +
                                        " layout types the character \"" + std::string(one) + "\"");
          TypedStroke stroke{k->Usage, k->Shift, k->AltGr, pc::kBiosTable};
          if (k->Shift) layout.Key(kUsageLeftShift, true);
          if (k->AltGr) layout.Key(kUsageRightAlt, true);
          stroke.Character = layout.Character(k->Usage);
          if (k->AltGr) layout.Key(kUsageRightAlt, false);
          if (k->Shift) layout.Key(kUsageLeftShift, false);
          script.Typed.push_back(stroke);
        }
      } else {
        for (size_t i = 0; i < typed.size(); ++i) {
          std::optional<TypedKey> k = KeyForChar(typed[i]);
          if (!k)
            throw ScriptError(line, "no key types the character \"" + WholeCharacter(typed, i) + "\"");
          script.Typed.push_back({k->Usage, k->Shift, false, pc::kBiosTable});
        }
      }
      c.TypedCount = uint32_t(script.Typed.size() - c.TypedFirst);
      if (c.TypedCount > 0) waited = true;  // its taps take time
      add(std::move(c));
    } else if (word == "shot" || word == "screen" || word == "dump") {
      if (arg.empty()) throw ScriptError(line, std::string(word) + " needs a file name");
      // A script writes pictures and dumps of its own, never the files the programs read.
      if (IsProgramFile(arg))
        throw ScriptError(line, std::string(word) + " may not write the game's own file \"" +
                                    std::string(arg) + "\"");
      ScriptCommand c = make(word == "shot"     ? ScriptCommand::Shot
                             : word == "screen" ? ScriptCommand::Screen
                                                : ScriptCommand::Dump);
      c.File = std::string(arg);
      add(std::move(c));
    } else if (word == "clock") {
      std::optional<uint32_t> h = ParseClock(arg);
      if (!h) throw ScriptError(line, "clock needs a time of day as HH:MM:SS.CC");
      if (!waited) {
        script.StartTimeOfDay = *h;
      } else {
        ScriptCommand c = make(ScriptCommand::Clock);
        c.Hundredths = *h;
        add(std::move(c));
      }
    } else if (word == "layout") {
      const Layout* l = FindLayout(arg);
      if (!l)
        throw ScriptError(line, "unknown layout \"" + std::string(arg) + "\" (there are " +
                                    LayoutNames() + ")");
      layout.SetLayout(l);
    } else if (word == "close") {
      if (!arg.empty()) throw ScriptError(line, "close takes nothing after it");
      add(make(ScriptCommand::Close));
    } else {
      throw ScriptError(line, "unknown command \"" + std::string(word) + "\"");
    }
  }
  return script;
}

Script LoadScript(const std::string& path) {
  const std::string cannot = "cannot read the script " + path;
  // A regular file or a pipe, looked at before it is opened: a device or a folder is no
  // script, and opening some devices does things of its own.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) throw ScriptError(0, cannot + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode))
    throw ScriptError(0, cannot + ": not a regular file or a pipe");
  if (S_ISREG(st.st_mode) && uint64_t(st.st_size) > kMaxScriptBytes)
    throw ScriptError(0, cannot + ": larger than 64 MiB");
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ScriptError(0, cannot + ": " + std::strerror(errno));
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      close(fd);
      throw ScriptError(0, cannot + ": " + std::strerror(e));
    }
    if (n == 0) break;
    text.append(buffer, size_t(n));
    if (text.size() > kMaxScriptBytes) {
      close(fd);
      throw ScriptError(0, cannot + ": larger than 64 MiB");
    }
  }
  close(fd);
  return ParseScript(text);
}

}  // namespace host
