// The host's command line, read apart from running it: ParseHostArgs turns the words into the
// options of a run (or help, the version, a refusal) and touches nothing, so every command
// line can be tried from a table. HostMain then acts on what it returned.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "host/layouts.h"
#include "host/settings_table.h"

namespace host {

struct HostArgs {
  enum Action {
    Run,      // run the program with the options below
    Help,     // print the help (GameDir: the --gamedir given anywhere on the line)
    Version,  // print the name and version
    Refused,  // print Error, pointing to --help; status 2
  } What = Run;
  std::string Error;
  bool Usage = true;  // a refusal that the usage line would help with

  std::optional<std::string> Headless, Replay, Record, GameDir;
  std::optional<std::string> Level;  // --level: one file played alone (the game only)
  std::optional<std::string> Import;  // --import: a level kept and opened (the editor only)
  bool NoPad = false;
  const Layout* Keyboard = nullptr;  // --keyboard: characters from this layout
  // host.cfg settings the line gives, in its order, with values their keys take; they are
  // laid over the remembered ones once those are read, for this run only.
  std::vector<std::pair<const SettingKey*, std::string>> Window;
  // The value the line gives `key` (the last of several), or none.
  std::optional<std::string> WindowValue(const char* key) const;
};

// The words after the program's name, for `info`'s options (settings_table.h). The first
// --help or --version wins over anything after it; the first word not understood is refused,
// with what it was.
HostArgs ParseHostArgs(const std::vector<std::string>& args, const ProgramInfo& info);

}  // namespace host
