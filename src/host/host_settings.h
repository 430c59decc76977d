// The window's remembered settings (host.cfg): window size, position and display, maximised,
// fullscreen, scaling, aspect and focus pause, as `name = value` lines in the player's
// configuration folder, whose keys settings_table.h declares. Read at the start of a window
// run, and at its end only the keys the run changed are rewritten: a player's edits, comments,
// order and lines not understood stay as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/scaling.h"

namespace host {

// What the host.cfg keys hold, one field each, bound to its key by the key's row in
// settings_table.cpp; a member's initialiser is the key's default.
struct HostSettings {
  std::optional<int> X, Y;                 // the window's frame's top left corner; none: centred
  std::optional<int> Width, Height;        // the window's inner size when not fullscreen
  std::optional<int> Display;              // the display, from 1; none: the first
  bool Fullscreen = false;
  // Maximised by the window manager; size and place above are the normal window's beneath it.
  bool Maximised = false;
  ScaleMode Scale = ScaleMode::Sharp;
  Aspect Shape = Aspect::FourThree;
  bool FocusPause = true;
};

// The smallest window: the screen at one pixel per pixel.
constexpr int kMinWindowWidth = 320, kMinWindowHeight = 200;
// Displays are counted from 1 up to this many.
constexpr int kMaxDisplays = 64;

// --size's "WxH" (such as 960x720), each side in the range of host.cfg's width and height.
struct WindowSize {
  int Width = 0, Height = 0;
};
std::optional<WindowSize> ParseWindowSize(std::string_view text);

// ${XDG_CONFIG_HOME:-~/.config}/zarvo-krenith/host.cfg, the home folder as HomeFolder finds
// it; empty when no home folder is known.
std::string HostSettingsPath();

// A host.cfg larger than this is no file of ours: it is neither read nor written.
constexpr size_t kMaxHostSettingsBytes = 64 * 1024;

// What a host.cfg gives: the settings of the lines understood, over the defaults, and a line
// for each line that is not, which stays in the file as it stands ("host.cfg line 4: width =
// 1O0 is not a number; left as it is"); or, for a file that cannot be used at all, one line
// saying so and LeaveAlone.
struct HostFile {
  HostSettings Settings;
  std::vector<std::string> Problems;
  bool LeaveAlone = false;  // unreadable or too large: not written at the end either
};
HostFile ParseHostSettings(std::string_view text);
// A new file: a comment and every setting that has a value.
std::string FormatHostSettings(const HostSettings& settings);
// `text` with the keys whose value differs between `read` (what the run started from) and
// `settings` set to the new value: on the key's last line, or on a line added at the end.
std::string UpdateHostSettings(std::string_view text, const HostSettings& read,
                               const HostSettings& settings);

// Reads `path`. A missing file gives the defaults and no problem.
HostFile ReadHostSettings(const std::string& path);
// Writes what the run changed from `read` into `path` (the whole of `settings` where there is
// no file yet), whole or not at all (files::ReplaceFileWhole: a link stays a link), making its
// folder first; a file that already holds it is not written. False with `error` set when it
// cannot be written; a file too large to be ours is left alone.
bool WriteHostSettings(const std::string& path, const HostSettings& read,
                       const HostSettings& settings, std::string& error);

}  // namespace host
