// host.cfg of host_settings.h, read and written by the keys of settings_table.h. The file is
// written by the program, but a player may edit it: a line that is not understood is named
// once and left as it stands, the others still apply, and a write changes only the lines of
// the keys the run changed.
#include "host/host_settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host/gamedir.h"
#include "host/settings_table.h"
#include "host/text_wrap.h"
#include "files/replace_file.h"

namespace host {

// Turns the window's settings into text and back, and finds where they are kept. Reading passes
// the file's text to ParseHostSettings, which splits it into lines and gives each value to a small
// parser with its own range; one value that does not fit trades the whole file for the defaults.
// Writing goes through FormatHostSettings, whose key names and value words must stay ones the
// parser accepts, or the next read refuses the saved file. Nothing is remembered between calls,
// and failures come back as text in an out parameter.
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

// Also cuts the carriage return of a CRLF file. The result is a view into the caller's characters
// and lasts no longer than they do.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The text's lines, without their line ends.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

// A line's key name, empty for a blank line or a comment; `value` gets what follows the '='
// (none without one).
std::string_view NameOf(std::string_view line, std::optional<std::string_view>& value) {
  std::string_view raw = Trim(line);
  value.reset();
  if (raw.empty() || raw[0] == '#') return "";
  size_t eq = raw.find('=');
  if (eq != std::string_view::npos) value = Trim(raw.substr(eq + 1));
  return Trim(raw.substr(0, eq));
}

// The line as a message shows it: control characters escaped, cut short when long.
std::string Shown(std::string_view line) { return Printable(Trim(line), 60); }

}  // namespace

std::optional<WindowSize> ParseWindowSize(std::string_view text) {
  size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  std::string_view w = text.substr(0, x), h = text.substr(x + 1);
  if (w.empty() || h.empty() || w[0] == '-' || h[0] == '-') return std::nullopt;
  if (!CheckValue(*FindSettingKey("width"), w).empty() ||
      !CheckValue(*FindSettingKey("height"), h).empty())
    return std::nullopt;
  return WindowSize{std::stoi(std::string(w)), std::stoi(std::string(h))};
}

HostFile ParseHostSettings(std::string_view text) {
  HostFile file;
  std::vector<std::string_view> lines = Lines(text);
  for (size_t i = 0; i < lines.size(); i++) {
    std::optional<std::string_view> value;
    std::string_view name = NameOf(lines[i], value);
    if (name.empty() && !value) continue;
    const SettingKey* key = FindSettingKey(name);
    std::string why;
    if (!value)
      why = "is not name = value";
    else if (!key)
      why = "names no setting";
    else
      why = CheckValue(*key, *value);
    if (why.empty()) {
      key->Set(file.Settings, *value);  // a later line of the same key wins
      continue;
    }
    file.Problems.push_back("host.cfg line " + std::to_string(i + 1) + ": " + Shown(lines[i]) +
                            " " + why + "; left as it is");
  }
  return file;
}

std::string FormatHostSettings(const HostSettings& s) {
  std::string out =
      "# The window's settings, kept between runs. Delete the file to start afresh.\n";
  for (const SettingKey& key : SettingKeys()) {
    std::string value = key.Get(s);
    if (!value.empty()) out += std::string(key.Name) + " = " + value + "\n";
  }
  return out;
}

std::string UpdateHostSettings(std::string_view text, const HostSettings& read,
                               const HostSettings& settings) {
  std::vector<std::string> lines;
  for (std::string_view line : Lines(text)) lines.emplace_back(line);
  for (const SettingKey& key : SettingKeys()) {
    std::string value = key.Get(settings);
    if (value.empty() || value == key.Get(read)) continue;
    std::string line = std::string(key.Name) + " = " + value;
    // The key's last line is the one that held: it gets the new value, understood or not.
    size_t at = lines.size();
    for (size_t i = 0; i < lines.size(); i++) {
      std::optional<std::string_view> v;
      if (NameOf(lines[i], v) == key.Name) at = i;
    }
    if (at < lines.size())
      lines[at] = line;
    else
      lines.push_back(line);
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

HostFile ReadHostSettings(const std::string& path) {
  HostFile file;
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return file;  // none: the defaults
  std::string text;
  // EISDIR for a folder; EFBIG past the limit, however large the file: none is read whole.
  int error = files::ReadWholeFile(path, text, kMaxHostSettingsBytes);
  if (error == EFBIG) {
    file.Problems.push_back(Printable(path) + " is over 64 KiB, too large to be host.cfg; it "
                            "is not read and left as it is");
  } else if (error) {
    file.Problems.push_back(Printable(path) + " cannot be read (" + std::strerror(error) +
                            "); it is left as it is");
  }
  if (error) {
    file.LeaveAlone = true;
    return file;
  }
  return ParseHostSettings(text);
}

bool WriteHostSettings(const std::string& path, const HostSettings& read,
                       const HostSettings& settings, std::string& error) {
  if (path.empty()) return true;
  std::string old, text;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    text = FormatHostSettings(settings);
  } else {
    if (files::ReadWholeFile(path, old, kMaxHostSettingsBytes) != 0)
      return true;  // not ours to write: said when it was read
    text = UpdateHostSettings(old, read, settings);
    if (text == old) return true;
  }
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code fsError;
  std::filesystem::create_directories(folder, fsError);
  // The one whole-file save every file goes through: a link (host.cfg kept in a dotfiles
  // repository) stays a link and the file it names is the one replaced.
  if (int why = files::ReplaceFileWhole(path, text.data(), text.size())) {
    error = "cannot write " + Printable(path) + " (" + std::strerror(why) + ")";
    return false;
  }
  return true;
}

}  // namespace host
