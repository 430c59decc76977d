// The page's JSON description of page_description.h.
#include "host/page_description.h"

#include <cstdio>

#include "host/keys.h"

namespace host {

namespace {

// A usage without a name gives an empty string, as a std::string may not be built from a null
// pointer.
std::string NameOf(uint16_t usage) {
  const char* name = KeyNameOf(usage);
  return name ? name : "";
}

// Any `which` but 0 and 1 gives Fire, so a negative Play has to be sorted out by the caller, as
// Buttons does.
uint16_t PlayUsage(const GameKeys& play, int which) {
  return which == 0 ? play.MoveLeft : which == 1 ? play.MoveRight : play.Fire;
}

// "{Play 0}" .. "{Play 2}" as the keys are named now.
std::string Resolved(std::string text, const GameKeys& play) {
  for (int which = 0; which < 3; ++which) {
    const std::string mark = "{Play " + std::to_string(which) + "}";
    // Each search starts again from the front, so every occurrence is replaced; it ends only
    // because a key's name does not itself contain the mark.
    for (size_t at; (at = text.find(mark)) != std::string::npos;)
      text.replace(at, mark.size(), NameOf(PlayUsage(play, which)));
  }
  return text;
}

std::string Lines(std::span<const PageLegendLine> lines, const GameKeys& play) {
  std::string out = "[";
  for (const PageLegendLine& line : lines) {
    // Only the opening bracket is there before the first entry, so a longer text means a comma is
    // due.
    if (out.size() > 1) out += ",";
    out += "[" + JsonQuoted(Resolved(line.Keys, play)) + "," + JsonQuoted(Resolved(line.What, play)) + "]";
  }
  return out + "]";
}

std::string Buttons(std::span<const PageButton> buttons, const GameKeys& play) {
  std::string out = "[";
  for (const PageButton& b : buttons) {
    if (out.size() > 1) out += ",";
    // A negative Play means the button's own fixed key. The resolved key only names the title;
    // "usage" and "play" go out as the table has them.
    const uint16_t usage = b.Play >= 0 ? PlayUsage(play, b.Play) : b.Usage;
    out += "{\"label\":" + JsonQuoted(b.Label) + ",\"id\":" + JsonQuoted(b.Id) +
           ",\"usage\":" + std::to_string(b.Usage) + ",\"play\":" + std::to_string(b.Play) +
           ",\"title\":" + JsonQuoted("presses " + NameOf(usage)) + "}";
  }
  return out + "]";
}

}  // namespace

std::string JsonQuoted(std::string_view text) {
  std::string out = "\"";
  // Unsigned, because bytes of 0x80 and up would be negative in a signed char and pass for control
  // characters below 0x20.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

std::string PageDescription(const ProgramInfo& info, const GameKeys& play) {
  // A missing title falls back to the name, and a missing name to an empty string.
  std::string out = "{\"name\":" + JsonQuoted(info.Name ? info.Name : "") +
                    ",\"title\":" + JsonQuoted(info.Title ? info.Title : info.Name ? info.Name : "");
  // A negative ScratchLevel is written as a bare null, not as a number or a quoted string.
  out += ",\"levels\":{\"prefix\":" + JsonQuoted(info.LevelNames ? info.LevelNames : "") +
         ",\"highest\":" + std::to_string(info.HighestLevel) + ",\"scratch\":" +
         (info.ScratchLevel >= 0 ? std::to_string(info.ScratchLevel) : std::string("null")) + "}";
  out += ",\"settingsFile\":" + JsonQuoted(info.SettingsFile ? info.SettingsFile : "");
  out += ",\"legend\":" + Lines(info.Page.Keys, play);
  out += ",\"padLegend\":" + Lines(info.Page.Pad, play);
  out += ",\"hint\":" + JsonQuoted(info.Page.Hint ? info.Page.Hint : "");
  out += ",\"buttons\":" + Buttons(info.Page.Buttons, play);
  out += ",\"touch\":" + Buttons(info.Page.Touch, play);
  // The first literal is made a std::string because two character pointers cannot be added; the
  // last brace closes the whole object.
  out += std::string(",\"typing\":") + (info.Page.Typing ? "true" : "false") + "}";
  return out;
}

}  // namespace host
