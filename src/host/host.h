// The host entry both programs' main go through: it reads the host's command line (window or
// headless, recording, replay), attaches the chosen host to the emulated PC, runs the program
// and turns its end into the process's output and exit status.
#pragma once

#include <string>

namespace host {

// What closing the window means to the program.
enum class CloseAction {
  Quit,    // the program halts with code 0 through its exit procedures (the game)
  Escape,  // the Escape key is pressed and released (the editor offers to save first)
};

struct ProgramInfo {
  const char* Name;     // "zkgame" or "zkedit": usage line, messages, screenshot names
  const char* Version;  // printed by --version
  CloseAction Close;
  const char* Title = nullptr;  // the window's title; the name where none is given
  const char* Keys = nullptr;   // the program's keys, lines for --help
  // Called once when the program is ended from outside (a signal, or a second close while
  // the first is still unanswered) before it unwinds: keeps what the user would lose and
  // returns a line saying where it went, empty when there was nothing to keep.
  std::string (*KeepUnsavedWork)() = nullptr;
  // Takes --level FILE: that one file played alone as level 1 (the game).
  bool LevelOption = false;
};

// `run` starts the program on the attached machine and returns its exit code (the machine
// services' RunProgram). Returns the process exit status: the program's, 124 when a headless
// script ended first, 2 for a bad command line, non-zero when no display could be opened,
// 128 + the signal number when SIGINT, SIGTERM or SIGHUP ended it.
int HostMain(int argc, char** argv, const ProgramInfo& info, int (*run)());

}  // namespace host
