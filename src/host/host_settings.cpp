// host.cfg of host_settings.h. The file is small and written by the program, but a player
// may edit it: anything that is not understood makes the whole file count as broken, so a
// half-understood file never gives a window nobody asked for.
#include "host/host_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host/gamedir.h"
#include "files/replace_file.h"

namespace host {

std::string HostSettingsPath() {
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string home = HomeFolder();
  if (xdg && xdg[0] == '/')  // a relative one is not meant to be used
    base = xdg;
  else if (!home.empty())
    base = home + "/.config";
  else
    return "";
  return base + "/zarvo-krenith/host.cfg";
}

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::optional<int> Number(std::string_view s, int low, int high) {
  if (s.empty() || s.size() > 7) return std::nullopt;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return std::nullopt;
  int v = 0;
  for (; i < s.size(); i++) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  if (s[0] == '-') v = -v;
  if (v < low || v > high) return std::nullopt;
  return v;
}

std::optional<bool> Flag(std::string_view s) {
  if (s == "yes" || s == "true" || s == "1" || s == "on") return true;
  if (s == "no" || s == "false" || s == "0" || s == "off") return false;
  return std::nullopt;
}

// Positions may be negative (a screen left of the first); sizes are a window's.
constexpr int kFar = 100000;

}  // namespace

std::optional<WindowSize> ParseWindowSize(std::string_view text) {
  size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  std::optional<int> w = Number(text.substr(0, x), kMinWindowWidth, kFar);
  std::optional<int> h = Number(text.substr(x + 1), kMinWindowHeight, kFar);
  if (!w || !h || text[0] == '-' || text[x + 1] == '-') return std::nullopt;
  return WindowSize{*w, *h};
}

std::optional<int> ParseDisplayNumber(std::string_view text) {
  return Number(text, 1, kMaxDisplays);
}

bool ParseHostSettings(std::string_view text, HostSettings& into, std::string& problem) {
  HostSettings s;
  int line = 0;
  while (!text.empty()) {
    line++;
    size_t end = text.find('\n');
    std::string_view raw = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (raw.empty() || raw[0] == '#') continue;
    size_t eq = raw.find('=');
    std::string_view name = Trim(raw.substr(0, eq));
    std::string_view value = eq == std::string_view::npos ? "" : Trim(raw.substr(eq + 1));
    bool ok = eq != std::string_view::npos;
    if (!ok) {
    } else if (name == "x" || name == "y") {
      std::optional<int> v = Number(value, -kFar, kFar);
      ok = v.has_value();
      (name == "x" ? s.X : s.Y) = v;
    } else if (name == "width" || name == "height") {
      std::optional<int> v =
          Number(value, name == "width" ? kMinWindowWidth : kMinWindowHeight, kFar);
      ok = v.has_value();
      (name == "width" ? s.Width : s.Height) = v;
    } else if (name == "fullscreen" || name == "focus_pause" || name == "maximised") {
      std::optional<bool> v = Flag(value);
      ok = v.has_value();
      if (v)
        (name == "fullscreen" ? s.Fullscreen : name == "maximised" ? s.Maximised : s.FocusPause) =
            *v;
    } else if (name == "display") {
      s.Display = ParseDisplayNumber(value);
      ok = s.Display.has_value();
    } else if (name == "aspect") {
      std::optional<Aspect> v = ParseAspect(value);
      ok = v.has_value();
      if (v) s.Shape = *v;
    } else if (name == "scale") {
      std::optional<ScaleMode> v = ParseScaleMode(value);
      ok = v.has_value();
      if (v) s.Scale = *v;
    } else {
      ok = false;
    }
    if (!ok) {
      problem = "line " + std::to_string(line) + " (\"" + std::string(raw) +
                "\") is not understood";
      into = HostSettings{};
      return false;
    }
  }
  into = s;
  return true;
}

std::string FormatHostSettings(const HostSettings& s) {
  auto line = [](const char* key, const std::string& value) {
    return std::string(key) + " = " + value + "\n";
  };
  auto yesNo = [](bool on) { return std::string(on ? "yes" : "no"); };
  std::string out =
      "# The window's settings, kept between runs. Delete the file to start afresh.\n";
  if (s.Width && s.Height)
    out += line("width", std::to_string(*s.Width)) + line("height", std::to_string(*s.Height));
  if (s.X && s.Y) out += line("x", std::to_string(*s.X)) + line("y", std::to_string(*s.Y));
  if (s.Display) out += line("display", std::to_string(*s.Display));
  out += line("fullscreen", yesNo(s.Fullscreen));
  out += line("maximised", yesNo(s.Maximised));
  out += line("scale", ScaleModeName(s.Scale));
  out += line("aspect", AspectName(s.Shape));
  out += line("focus_pause", yesNo(s.FocusPause));
  return out;
}

HostSettings ReadHostSettings(const std::string& path, std::string& problem) {
  HostSettings s;
  problem.clear();
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return s;  // none to be seen: the defaults
  std::string text;
  if (!S_ISREG(st.st_mode) || files::ReadWholeFile(path, text) != 0) {
    problem = path + " cannot be read";
    return s;
  }
  std::string why;
  if (!ParseHostSettings(text, s, why))
    problem = path + ": " + why;
  return s;
}

bool WriteHostSettings(const std::string& path, const HostSettings& settings, std::string& error) {
  if (path.empty()) return true;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code fsError;
  std::filesystem::create_directories(folder, fsError);
  std::string text = FormatHostSettings(settings);
  // The one whole-file save every file goes through: a link (host.cfg kept in a dotfiles
  // repository) stays a link and the file it names is the one replaced.
  if (int why = files::ReplaceFileWhole(path, text.data(), text.size())) {
    error = "cannot write " + path + " (" + std::strerror(why) + ")";
    return false;
  }
  return true;
}

}  // namespace host
