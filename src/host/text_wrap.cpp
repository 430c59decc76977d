// The help text wrapping of text_wrap.h.
#include "host/text_wrap.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

namespace host {
namespace {

// Characters, not bytes: a UTF-8 continuation byte starts none.
size_t Columns(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Where a broken line of `line` goes on: under the description after the first run of two
// spaces past the indent, under the options of a usage line, or at the indent.
size_t HangingIndent(std::string_view line, int width) {
  size_t indent = line.find_first_not_of(' ');
  if (indent == std::string_view::npos) return 0;
  if (line.substr(indent, 7) == "usage: ") {
    size_t options = line.find(' ', indent + 7);
    if (options != std::string_view::npos && Columns(line.substr(0, options)) < size_t(width) / 2)
      return Columns(line.substr(0, options + 1));
  }
  size_t gap = line.find("  ", indent);
  if (gap != std::string_view::npos) {
    size_t text = line.find_first_not_of(' ', gap);
    // Only where that leaves room for the description's words.
    if (text != std::string_view::npos && Columns(line.substr(0, text)) + 16 <= size_t(width))
      return Columns(line.substr(0, text));
  }
  return Columns(line.substr(0, indent));
}

void WrapLine(std::string_view line, int width, std::string& out) {
  const size_t hang = HangingIndent(line, width);
  // A usage line breaks between its bracketed options, never inside one.
  const bool usage = line.substr(line.find_first_not_of(' ') == std::string_view::npos
                                     ? 0
                                     : line.find_first_not_of(' '),
                                 7) == "usage: ";
  std::string rest(line);
  bool first = true;
  while (Columns(rest) > size_t(width)) {
    // The last space within the width that leaves some text before it.
    size_t start = first ? rest.find_first_not_of(' ') : hang;
    size_t cut = std::string::npos, columns = 0;
    for (size_t i = 0; i < rest.size() && columns <= size_t(width); i++) {
      if (rest[i] == ' ' && i > start && rest[i - 1] != ' ' &&
          (!usage || (i + 1 < rest.size() && rest[i + 1] == '[')))
        cut = i;
      columns += (static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80;
    }
    if (cut == std::string::npos) cut = rest.find(' ', start);  // one long word: let it be
    if (cut == std::string::npos) break;
    // A last line of one word is a widow: the word before it goes down too, where that
    // leaves some text on this line.
    size_t tail = rest.find_first_not_of(' ', cut);
    // (On a usage line, a last line of one option.)
    const char* gap = usage ? " [" : " ";
    if (tail != std::string::npos && rest.find(gap, tail) == std::string::npos &&
        hang + Columns(std::string_view(rest).substr(tail)) <= size_t(width)) {
      size_t before = rest.find_last_not_of(' ', cut);
      before = before == std::string::npos ? before : rest.rfind(gap, before);
      if (before != std::string::npos && before > start && rest[before - 1] != ' ')
        cut = before;
    }
    out.append(rest, 0, cut);
    out += '\n';
    size_t next = rest.find_first_not_of(' ', cut);
    if (next == std::string::npos) {
      rest.clear();
      break;
    }
    rest = std::string(hang, ' ') + rest.substr(next);
    first = false;
  }
  out += rest;
}

}  // namespace

std::string JoinParagraphs(std::string_view text) {
  std::string out;
  bool joinable = false;  // the line before is prose a next line of prose goes on
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    bool prose = !line.empty() && line[0] != ' ';
    if (joinable && prose) out.back() = ' ';
    out += line;
    if (end == std::string_view::npos) break;
    out += '\n';
    joinable = prose && line.back() != ':';
    text.remove_prefix(end + 1);
  }
  return out;
}

int HelpWidth() {
  winsize size{};
  if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
    return std::clamp(int(size.ws_col) - 1, 40, 79);
  return 79;
}

std::string WrapText(std::string_view text, int width) {
  std::string out;
  while (!text.empty()) {
    size_t end = text.find('\n');
    WrapLine(text.substr(0, end), width, out);
    if (end == std::string_view::npos) break;
    out += '\n';
    text.remove_prefix(end + 1);
  }
  return out;
}

std::string Printable(std::string_view bytes, size_t most) {
  std::string out;
  size_t shown = 0;
  for (size_t i = 0; i < bytes.size(); shown++) {
    if (most && shown == most) return out + "...";
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    // A whole UTF-8 sequence of 2 to 4 bytes, not an overlong one, is a character to show.
    size_t n = c >= 0xC2 && c <= 0xDF   ? 2
               : c >= 0xE0 && c <= 0xEF ? 3
               : c >= 0xF0 && c <= 0xF4 ? 4
                                        : 1;
    bool whole = n > 1 && i + n <= bytes.size();
    for (size_t j = 1; whole && j < n; j++)
      whole = (static_cast<unsigned char>(bytes[i + j]) & 0xC0) == 0x80;
    if (whole && !(c == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0)) {
      out.append(bytes.substr(i, n));  // (C1 controls, U+0080 to U+009F, are escaped)
      i += n;
      continue;
    }
    if (c >= 0x20 && c < 0x7F) {
      out += char(c);
    } else if (c == '\t') {
      out += "\\t";
    } else {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
    i++;
  }
  return out;
}

}  // namespace host
