// Text for a terminal: help written to fit 80 columns and wrapped again for a narrower
// terminal, each broken line going on under the description it belongs to; and bytes from
// files made safe to show.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The width --help is laid out for: within 80 columns (a line as wide as the terminal would
// put the cursor on the next), or the terminal's where it has fewer (never below 40).
int HelpWidth();

// `text` with each paragraph of prose on one line, for WrapText to break anew: a line that
// starts at the margin goes on a line of prose before it that does not end in ':'. Indented
// lines (tables, lists) and empty lines stay as they are.
std::string JoinParagraphs(std::string_view text);

// `text` with every line longer than `width` characters (UTF-8 counted as characters) broken
// at spaces. A broken line goes on indented as far as its first line's description: the
// text after a run of two spaces ("  --record FILE      write the..."), a usage line's
// options after "usage: NAME", or else the line's own indent. A word longer than the width stays whole.
std::string WrapText(std::string_view text, int width);

// Bytes read from a file, as a message may show them: control characters and bytes that are
// not UTF-8 escaped (\t, \x01), so that nothing a file holds can move the terminal's cursor
// or change its colours; longer than `most` characters (0: any length), cut with "...".
std::string Printable(std::string_view bytes, size_t most = 0);

}  // namespace host
