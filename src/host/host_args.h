// The host's command line, read apart from running it: ParseHostArgs turns the words into the
// options of a run (or help, the version, a refusal) and touches nothing, so every command
// line can be tried from a table. HostMain then acts on what it returned.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/host_settings.h"
#include "host/layouts.h"
#include "host/scaling.h"

namespace host {

struct HostArgs {
  enum Action {
    Run,      // run the program with the options below
    Help,     // print the help (GameDir: the --gamedir given anywhere on the line)
    Version,  // print the name and version
    Refused,  // print Error, pointing to --help; status 2
  } What = Run;
  std::string Error;
  bool Usage = false;

  std::optional<std::string> Headless, Replay, Record, GameDir;
  std::optional<std::string> Level;  // --level: one file played alone (the game only)
  std::optional<std::string> Import;  // --import: a level kept and opened (the editor only)
  bool NoPad = false;
  const Layout* Keyboard = nullptr;  // --keyboard: characters from this layout
  // Window options the line gives, laid over the remembered ones once they are read; they
  // are for this run only.
  std::optional<bool> Fullscreen, FocusPause;
  std::optional<ScaleMode> Scale;
  std::optional<Aspect> Shape;
  std::optional<WindowSize> Size;  // the window's inside
  std::optional<int> Display;      // from 1
};

// The words after the program's name. The first --help or --version wins over anything after
// it; the first word not understood is refused, with what it was.
HostArgs ParseHostArgs(const std::vector<std::string>& args);

}  // namespace host
