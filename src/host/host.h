// The host entry both programs' main go through: it reads the host's command line (window or
// headless, recording, replay), attaches the chosen host to the emulated PC, runs the program
// and turns its end into the process's output and exit status.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace host {

// The controls of a pad, named by position as SDL names a game controller's: South is A on
// one maker's pads and Cross on another's.
enum class PadControl {
  South, East, West, North,
  Back, Start,
  LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight,
  LeftStickX, LeftStickY,  // axes: a direction of -1, 0 or +1
  RightTrigger,            // an axis that only presses: 0 or +1
};

// One line of a program's pad table: a control held in a direction (a button: +1) presses a
// key (a USB HID usage), or, with Play 0, 1 or 2, the key the program moves left, moves right
// or fires with as it compares them now.
struct PadBinding {
  PadControl Control;
  int8_t Direction;
  uint16_t Usage = 0;
  int8_t Play = -1;
};

// Which keys a page takes from the browser for the program: the keys it reads, and only
// those, so the browser keeps its shortcuts. The system key, and Alt with Left or Right (the
// browser's Back and Forward), always stay the browser's; the modifiers and the play keys
// always go to the program.
struct PageKeyPolicy {
  // The program reads nearly every key (its forms type text and take any key as a setting):
  // all but Tab, F11 and F12, and none held with Ctrl or Alt.
  bool EveryKey = false;
  // Otherwise the keys it reads besides the play keys and the modifiers.
  std::span<const uint16_t> Keys = {};
};

// A line of the page's legend: the keys, written as the host's key table names them in
// braces ("{Up} {Down}", "{Play 0}" .. "{Play 2}" for the play keys as they are now), and
// what they do.
struct PageLegendLine {
  const char* Keys;
  const char* What;
};

// A button of the page that presses a key while it is held: the key by usage, or a play key.
struct PageButton {
  const char* Label;
  const char* Id;  // a name for the page's element
  uint16_t Usage = 0;
  int8_t Play = -1;
};

// What the page shows and offers around the program's screen.
struct PageControls {
  std::span<const PageLegendLine> Keys = {};  // the legend of the keyboard
  std::span<const PageLegendLine> Pad = {};   // the legend of a pad, once one is there
  const char* Hint = nullptr;                 // a line under the legend
  std::span<const PageButton> Buttons = {};   // the keys a laptop may lack
  std::span<const PageButton> Touch = {};     // under the screen on a touch screen
  bool Typing = false;                        // a box that types text, for the program's forms
};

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
  // The window's icon: 16 x 16 pixels 0xAARRGGBB, rows from the top (null: the desktop's).
  const uint32_t* Icon = nullptr;
  const char* Keys = nullptr;   // the program's keys, lines for --help
  // Called once when the program is ended from outside (a signal, or a second close while
  // the first is still unanswered) before it unwinds: keeps what the user would lose and
  // returns a line saying where it went, empty when there was nothing to keep.
  std::string (*KeepUnsavedWork)() = nullptr;
  // What each control of a pad presses, and the table in a few lines for --help.
  std::span<const PadBinding> Pads = {};
  const char* PadHelp = nullptr;
  // The page: the keys it takes from the browser, and its legend and buttons.
  PageKeyPolicy PageKeys = {};
  PageControls Page = {};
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
  // The names of the level files the program reads and writes: this prefix and a number 0 to
  // HighestLevel in decimal without leading zeros; ScratchLevel, when not -1, is the program's
  // own scratch level, not one of the player's.
  const char* LevelNames = nullptr;
  uint32_t HighestLevel = 0;
  int32_t ScratchLevel = -1;
  // --import FILE: FILE kept in the player's folder as LevelNames<n>, n the lowest free one
  // from 1 to LevelMost, then opened by these keys, a script's lines with %d for n, typed as
  // the program starts (null: the program takes no --import).
  const char* OpenLevelKeys = nullptr;
  int LevelMost = 0;
  // "" when a file from outside, to be kept as `name`, is one the program can use; else one
  // line beginning with the name that says why (null: any file is taken).
  std::string (*CheckFile)(std::string_view name, const uint8_t* bytes, size_t size) = nullptr;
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
