// Help text for a terminal: written to fit 80 columns, and wrapped again for a narrower
// terminal, each broken line going on under the description it belongs to.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The width --help is laid out for: 80 columns, or the terminal's where it has fewer (never
// below 40).
int HelpWidth();

// `text` with every line longer than `width` characters (UTF-8 counted as characters) broken
// at spaces. A broken line goes on indented as far as its first line's description: the
// text after a run of two spaces ("  --record FILE      write the..."), a usage line's
// options after "usage: NAME", or else the line's own indent. A word longer than the width stays whole.
std::string WrapText(std::string_view text, int width);

}  // namespace host
