// The command line of host_args.h: one table row per option, naming what it sets. An option
// that takes a value names what it needs, for the refusal when the value is missing.
#include "host/host_args.h"

namespace host {

namespace {

// Why a line is refused; a value the option does not know is told without the usage line.
struct Problem {
  std::string Text;
  bool Usage = true;
};

// What an option does with its value (null for an option that takes none). Sets `problem`
// for a value it cannot take.
using Apply = void (*)(HostArgs& args, const std::string& option, const std::string* value,
                       Problem& problem);

struct Option {
  const char* Name;
  const char* Needs;  // what the value is, for "--x needs ..."; null: the option takes none
  Apply Set;
};

// A value option that may be given once.
void Once(std::optional<std::string>& into, const std::string& option, const std::string& value,
          Problem& problem) {
  if (into)
    problem.Text = option + " is given twice";
  else
    into = value;
}

const Option kOptions[] = {
    {"--headless", "a file name",
     [](HostArgs& a, const std::string& o, const std::string* v, Problem& p) {
       Once(a.Headless, o, *v, p);
     }},
    {"--replay", "a file name",
     [](HostArgs& a, const std::string& o, const std::string* v, Problem& p) {
       Once(a.Replay, o, *v, p);
     }},
    {"--record", "a file name",
     [](HostArgs& a, const std::string& o, const std::string* v, Problem& p) {
       Once(a.Record, o, *v, p);
     }},
    {"--gamedir", "a folder",
     [](HostArgs& a, const std::string& o, const std::string* v, Problem& p) {
       Once(a.GameDir, o, *v, p);
     }},
    {"--level", "a file name",
     [](HostArgs& a, const std::string& o, const std::string* v, Problem& p) {
       Once(a.Level, o, *v, p);
     }},
    {"--import", "a file name",
     [](HostArgs& a, const std::string& o, const std::string* v, Problem& p) {
       Once(a.Import, o, *v, p);
     }},
    {"--keyboard", "a layout name",
     [](HostArgs& a, const std::string& o, const std::string* v, Problem& p) {
       if (a.Keyboard) {
         p.Text = o + " is given twice";
       } else if (!(a.Keyboard = FindLayout(*v))) {
         p = {"unknown keyboard layout \"" + *v + "\" (there are " + LayoutNames() + ")", false};
       }
     }},
    {"--scale", "nearest, sharp or integer",
     [](HostArgs& a, const std::string& o, const std::string* v, Problem& p) {
       a.Scale = ParseScaleMode(*v);
       if (!a.Scale) p.Text = o + " needs nearest, sharp or integer";
     }},
    {"--aspect", "4:3 or square",
     [](HostArgs& a, const std::string& o, const std::string* v, Problem& p) {
       a.Shape = ParseAspect(*v);
       if (!a.Shape) p.Text = o + " needs 4:3 or square";
     }},
    {"--size", "a size WxH of at least 320x200, such as 960x720",
     [](HostArgs& a, const std::string& o, const std::string* v, Problem& p) {
       a.Size = ParseWindowSize(*v);
       if (!a.Size) p.Text = o + " needs a size WxH of at least 320x200, such as 960x720";
     }},
    {"--display", "a display number from 1",
     [](HostArgs& a, const std::string& o, const std::string* v, Problem& p) {
       a.Display = ParseDisplayNumber(*v);
       if (!a.Display) p.Text = o + " needs a display number from 1";
     }},
    {"--integer-scale", nullptr,
     [](HostArgs& a, const std::string&, const std::string*, Problem&) {
       a.Scale = ScaleMode::Integer;
     }},
    {"--no-pad", nullptr,
     [](HostArgs& a, const std::string&, const std::string*, Problem&) { a.NoPad = true; }},
    {"--fullscreen", nullptr,
     [](HostArgs& a, const std::string&, const std::string*, Problem&) {
       a.Fullscreen = true;
     }},
    {"--windowed", nullptr,
     [](HostArgs& a, const std::string&, const std::string*, Problem&) {
       a.Fullscreen = false;
     }},
    {"--focus-pause", nullptr,
     [](HostArgs& a, const std::string&, const std::string*, Problem&) {
       a.FocusPause = true;
     }},
    {"--no-focus-pause", nullptr,
     [](HostArgs& a, const std::string&, const std::string*, Problem&) {
       a.FocusPause = false;
     }},
};

const Option* FindOption(const std::string& name) {
  for (const Option& option : kOptions)
    if (name == option.Name) return &option;
  return nullptr;
}

HostArgs Refuse(std::string error, bool usage) {
  HostArgs refused;
  refused.What = HostArgs::Refused;
  refused.Error = std::move(error);
  refused.Usage = usage;
  return refused;
}

}  // namespace

HostArgs ParseHostArgs(const std::vector<std::string>& args) {
  HostArgs parsed;
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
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
    if (arg == "--version") {
      HostArgs version;
      version.What = HostArgs::Version;
      return version;
    }
    const Option* option = FindOption(arg);
    if (!option) return Refuse("unknown option \"" + arg + "\"", true);
    Problem problem;
    if (!option->Needs) {
      option->Set(parsed, arg, nullptr, problem);
    } else if (i + 1 >= args.size()) {
      problem.Text = arg + " needs " + option->Needs;
    } else {
      option->Set(parsed, arg, &args[++i], problem);
    }
    if (!problem.Text.empty()) return Refuse(problem.Text, problem.Usage);
    if (parsed.Headless && parsed.Replay)
      return Refuse("--headless and --replay cannot go together", true);
  }
  return parsed;
}

}  // namespace host
