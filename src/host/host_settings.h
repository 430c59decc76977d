// The window's remembered settings (host.cfg): window size, position and display, maximised,
// fullscreen, scaling, aspect and focus pause, as `name = value` lines in the player's
// configuration folder. Read at the start of a window run, written whole at its end; a broken
// file is reported and replaced.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/scaling.h"

namespace host {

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

// --size's "WxH" (such as 960x720), at least the smallest window; --display's number, 1 to
// kMaxDisplays.
struct WindowSize {
  int Width = 0, Height = 0;
};
std::optional<WindowSize> ParseWindowSize(std::string_view text);
std::optional<int> ParseDisplayNumber(std::string_view text);

// ${XDG_CONFIG_HOME:-~/.config}/zarvo-krenith/host.cfg, the home folder as HomeFolder finds
// it; empty when no home folder is known.
std::string HostSettingsPath();

// The settings a text holds. Returns false with `problem` set (naming the line) when a line is
// not `name = value` with a known name and a fitting value; `into` then keeps the defaults.
bool ParseHostSettings(std::string_view text, HostSettings& into, std::string& problem);
std::string FormatHostSettings(const HostSettings& settings);

// Reads `path`. A missing file gives the defaults and no problem; an unreadable or broken one
// the defaults and a problem to report.
HostSettings ReadHostSettings(const std::string& path, std::string& problem);
// Writes `path` whole or not at all (files::ReplaceFileWhole: a link stays a link), making its
// folder first. False with `error` set when it cannot.
bool WriteHostSettings(const std::string& path, const HostSettings& settings, std::string& error);

}  // namespace host
