// The host entry both programs' main go through: it reads the host's command line (window or
// headless, recording, replay), attaches the chosen host to the emulated PC, runs the program
// and turns its end into the process's output and exit status.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// Which table a pad's controls follow: the game's (move and fire) or the editor's.
enum class PadLayout { Game, Editor };

// What closing the window means to the program.
enum class CloseAction {
  Quit,    // the program halts with code 0 through its exit procedures (the game)
  Escape,  // the Escape key is pressed and released (the editor offers to save first)
};

// What a program tells the host about itself when it starts. The host knows nothing of a
// program beyond this: its name, its window, its pads and keys, its folder and its words.
struct ProgramInfo {
  const char* Name;     // the usage line, messages, screenshot names
  const char* Version;  // the release version, printed by --version
  CloseAction Close;
  const char* Title = nullptr;  // the window's title; the name where none is given
  const char* Keys = nullptr;   // the program's keys, lines for --help
  // Called once when the program is ended from outside (a signal, or a second close while
  // the first is still unanswered) before it unwinds: keeps what the user would lose and
  // returns a line saying where it went, empty when there was nothing to keep.
  std::string (*KeepUnsavedWork)() = nullptr;
  PadLayout Pads = PadLayout::Game;
  // The make codes the program moves left, moves right and fires with as it compares them
  // now, one byte each from the lowest; 0 (or none) while it has no settings yet, when the
  // pads and the page press the usual keys (Left, Right, Ctrl).
  uint32_t (*PlayKeys)() = nullptr;
  // The program's own files in its folder (lower-case names, `*` for any run of characters;
  // null-terminated): no screenshot or dump a script asks for may write one.
  const char* const* OwnFiles = nullptr;
  // Any one of these files makes the current folder a game folder (null-terminated).
  const char* const* FolderMarks = nullptr;
  // --help's lines about the game folder: what the program keeps there, within 80 columns.
  const char* FolderHelp = nullptr;
  // What the game folder holds, for the line that says where a missing file was looked for.
  const char* FolderHolds = nullptr;
  // The program's words before the quoted name of a file it could not load.
  const char* CantLoad = nullptr;
  // The settings file whose removal brings the program's defaults back.
  const char* SettingsFile = nullptr;
  // The line the program itself ends with, "<name> v<n> (<date>)": --version prints it after
  // the release version as "(<name> v<n>, <date>)".
  const char* TitleLine = nullptr;
  // --level FILE: one level file of any name played alone, read as LevelFile, while no other
  // name that begins with LevelPrefix is found (null: the program takes no --level).
  const char* LevelFile = nullptr;
  const char* LevelPrefix = nullptr;
  // Why the program's level reader would stop on a level file of these bytes (as a phrase:
  // "it has 9 bytes, ..."), "" when it reads it: --level refuses such a file up front.
  std::string (*LevelProblem)(const std::string& bytes) = nullptr;
};

// What --version prints: "zkgame 1.0.0 (Zarvo Krenith v2.0, 22 Feb. 1999)".
std::string VersionLine(const ProgramInfo& info);

// `run` starts the program on the attached machine and returns its exit code (the machine
// services' RunProgram). Returns the process exit status: the program's, 124 when a headless
// script ended first, 2 for a bad command line, non-zero when no display could be opened,
// 128 + the signal number when SIGINT, SIGTERM or SIGHUP ended it.
int HostMain(int argc, char** argv, const ProgramInfo& info, int (*run)());

}  // namespace host
