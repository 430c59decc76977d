// The script parser of script.h. Milliseconds may carry up to six decimals, so a recorded
// session can stamp its keys to the nanosecond of machine time they reached the keyboard.
#include "host/script.h"

#include <fstream>
#include <sstream>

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
      if (const Layout* l = layout.Current(); l && !l->BiosOwn) {
        // The keys of the chosen layout, AltGr being Right Alt.
        size_t i = 0;
        while (i < typed.size()) {
          size_t n = 1;
          while (i + n < typed.size() && (uint8_t(typed[i + n]) & 0xC0) == 0x80) n++;
          std::string_view one = typed.substr(i, n);
          i += n;
          std::optional<char32_t> c = OneCodePoint(one);
          // Only what the machine can show: a key whose character it drops types nothing.
          std::optional<TypingKeys> k =
              c && Cp437Of(*c) != pc::kNoCharacter ? KeysTyping(*l, *c) : std::nullopt;
          if (!k)
            throw ScriptError(line, "no key of the " + std::string(l->Name) +
                                        " layout types the character \"" + std::string(one) + "\"");
          if (k->Shift) add(make(ScriptCommand::Press, 0, kUsageLeftShift));
          if (k->AltGr) add(make(ScriptCommand::Press, 0, kUsageRightAlt));
          tap(k->Usage);
          if (k->AltGr) add(make(ScriptCommand::Release, 0, kUsageRightAlt));
          if (k->Shift) add(make(ScriptCommand::Release, 0, kUsageLeftShift));
        }
        continue;
      }
      for (char c : typed) {
        std::optional<TypedKey> k = KeyForChar(c);
        if (!k) throw ScriptError(line, std::string("no key types the character \"") + c + "\"");
        if (k->Shift) add(make(ScriptCommand::Press, 0, kUsageLeftShift));
        tap(k->Usage);
        if (k->Shift) add(make(ScriptCommand::Release, 0, kUsageLeftShift));
      }
    } else if (word == "shot" || word == "screen" || word == "dump") {
      if (arg.empty()) throw ScriptError(line, std::string(word) + " needs a file name");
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
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptError(0, "cannot read the script " + path);
  std::stringstream buf;
  buf << in.rdbuf();
  return ParseScript(buf.str());
}

}  // namespace host
