// The program's description as the page reads it: one JSON text built from ProgramInfo, so
// that the page's JavaScript holds no key, pad table, file name or level layout of its own.
// Plain C++ (no browser), so it is tested natively.
#pragma once

#include <string>
#include <string_view>

#include "host/host.h"
#include "host/pad_map.h"

namespace host {

// {"name", "title", "levels": {"prefix", "highest", "scratch"}, "settingsFile",
//  "legend": [[keys, what]...], "padLegend": [...], "hint",
//  "buttons": [{"label", "id", "usage", "play", "title"}...], "touch": [...], "typing"}.
// The play keys in the legend ("{Play 0}" .. "{Play 2}") are named as `play` has them now.
std::string PageDescription(const ProgramInfo& info, const GameKeys& play);

// A JSON string of the text (quotes, backslashes and control characters escaped).
std::string JsonQuoted(std::string_view text);

}  // namespace host
