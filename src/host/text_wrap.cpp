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
  std::string rest(line);
  bool first = true;
  while (Columns(rest) > size_t(width)) {
    // The last space within the width that leaves some text before it.
    size_t start = first ? rest.find_first_not_of(' ') : hang;
    size_t cut = std::string::npos, columns = 0;
    for (size_t i = 0; i < rest.size() && columns <= size_t(width); i++) {
      if (rest[i] == ' ' && i > start && rest[i - 1] != ' ') cut = i;
      columns += (static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80;
    }
    if (cut == std::string::npos) cut = rest.find(' ', start);  // one long word: let it be
    if (cut == std::string::npos) break;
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

int HelpWidth() {
  winsize size{};
  if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
    return std::clamp(int(size.ws_col), 40, 80);
  return 80;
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

}  // namespace host
