// The command line of host_args.h, read off the option table of settings_table.h: an option
// with a host.cfg key takes the values that key takes, the others say what they do.
#include "host/host_args.h"

namespace host {

namespace {

HostArgs Refuse(std::string error, bool usage) {
  HostArgs refused;
  refused.What = HostArgs::Refused;
  refused.Error = std::move(error);
  refused.Usage = usage;
  return refused;
}

// What `option` does with `value` (null for an option that takes none); why not when it can't.
std::string Take(HostArgs& args, const HostOption& option, const std::string& name,
                 const std::string* value) {
  if (!option.Key) return option.Apply ? option.Apply(args, name, value) : "";
  const SettingKey* key = FindSettingKey(option.Key);
  std::string given = value ? *value : option.Fixed;
  if (!CheckValue(*key, given).empty())
    return name + " needs " + (option.Needs ? option.Needs : ValueWords(*key));
  args.Window.push_back({key, given});
  return "";
}

}  // namespace

std::optional<std::string> HostArgs::WindowValue(const char* key) const {
  std::optional<std::string> value;
  for (const auto& [k, v] : Window)
    if (std::string_view(k->Name) == key) value = v;
  return value;
}

HostArgs ParseHostArgs(const std::vector<std::string>& args, const ProgramInfo& info) {
  HostArgs parsed;
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& arg = args[i];
    const HostOption* option = FindHostOption(arg);
    if (!option || !Offers(info, *option)) return Refuse("unknown option \"" + arg + "\"", true);
    if (option->Name == std::string_view("--help")) {
      HostArgs help;
      help.What = HostArgs::Help;
      // The folder the help describes, wherever --gamedir stands.
      for (size_t j = 0; j + 1 < args.size(); j++)
        if (args[j] == "--gamedir") {
          help.GameDir = args[j + 1];
          break;
        }
      return help;
    }
    if (option->Name == std::string_view("--version")) {
      HostArgs version;
      version.What = HostArgs::Version;
      return version;
    }
    std::string problem;
    if (!option->Value) {
      problem = Take(parsed, *option, arg, nullptr);
    } else if (i + 1 >= args.size()) {
      const SettingKey* key = option->Key ? FindSettingKey(option->Key) : nullptr;
      problem = arg + " needs " + (option->Needs ? option->Needs : ValueWords(*key));
    } else {
      problem = Take(parsed, *option, arg, &args[++i]);
    }
    if (!problem.empty()) return Refuse(problem, parsed.Usage);
    if (parsed.Headless && parsed.Replay)
      return Refuse("--headless and --replay cannot go together", true);
  }
  return parsed;
}

}  // namespace host
