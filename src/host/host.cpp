// The host entry of host.h: the command line, the choice of host, and the end of a run as
// the terminal sees it (the text screen's last lines and the exit status).
#include "host/host.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "host/display_lost.h"
#include "host/file_log.h"
#include "host/gamedir.h"
#include "host/host_args.h"
#include "host/host_settings.h"
#include "host/settings_table.h"
#include "host/hotkeys.h"
#include "host/level_import.h"
#include "host/level_overlay.h"
#include "host/messages.h"
#include "host/own_files.h"
#include "host/screen.h"
#include "host/host_error.h"
#include "host/live_loop.h"
#include "host/recorder.h"
#include "host/script_player.h"
#include "host/signals.h"
#include "host/text_wrap.h"
#include "host/live_host.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "files/replace_file.h"
#include "pc/video.h"

namespace host {

// The options' lines come from the option table and the prose in paragraphs, which WrapText
// breaks by words for the terminal. The folders' lines at the end are paths, not broken. The
// page has no terminal and passes no --help: its module carries none of this.
static void Help(const ProgramInfo& info, const char* gamedir) {
#ifdef __EMSCRIPTEN__
  (void)info, (void)gamedir;
  return;
#endif
  std::string text = UsageText(info) + "\n" + OptionsHelp(info) + "\n";
  if (info.Keys) text += std::string(info.Keys) + "\n";
  text += std::string(HotkeyHelp()) + "\n";
  if (info.PadHelp) text += std::string(info.PadHelp) + "\n";
  text +=
      "Keys act by their position; the characters they type (the answers Y and N, + and -, "
      "the forms) follow the desktop's keyboard layout, or the one --keyboard names.\n\n";
  text += std::string(info.FolderHelp ? info.FolderHelp : "The program runs in its game folder.") +
          " Print Screen and F12 write numbered PNG screenshots there (into the player's "
          "folder when there are two).\n\n";
  text += "What is changed in the window is remembered for the next run (" +
          RememberedKeyNames() +
          "); the other settings are read from the same file. The options above are for this "
          "run only. The file is\n";
  // The file a window run writes: where no home folder is known, none.
  text += (HostSettingsPath().empty() ? "no file (no home folder is known)" : HostSettingsPath()) +
          " (see zk-host.cfg(5)).\n";
  std::fputs(WrapText(JoinParagraphs(text), HelpWidth()).c_str(), stdout);
  // The folders' lines whole, as paths to copy.
  try {
    GameFolders folders = FindGameFolders(gamedir, false, info.FolderMarks);
    std::printf("\n%s", DescribeGameFolders(folders).c_str());
  } catch (const HostError& e) {
    std::printf("\n%s\n", e.Message.c_str());
  }
}

std::string VersionLine(const ProgramInfo& info) {
  std::string line = std::string(info.Name) + " " + info.Version;
  if (!info.TitleLine) return line;
  std::string title = info.TitleLine;
  size_t open = title.rfind(" (");
  if (open != std::string::npos && title.back() == ')')
    title = title.substr(0, open) + ", " + title.substr(open + 2, title.size() - open - 3);
  return line + " (" + title + ")";
}

// The page keeps no settings file: its window is the browser's, and the module carries none of
// host.cfg's reading and writing.
#ifdef __EMSCRIPTEN__
constexpr bool kSettingsFile = false;
#else
constexpr bool kSettingsFile = true;
#endif

// A line on standard error with the program's name; what it quotes from files or the
// command line is shown escaped, so it stays one line and leaves the terminal as it was.
static void Say(const ProgramInfo& info, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", info.Name, Printable(message).c_str());
}

// The window's settings as the player left them, for the next run: of the keys the window
// remembers, what it says now; the others as host.cfg gave them. Only what changed is written.
static void RememberSettings(const ProgramInfo& info, const LiveSession& window,
                             const HostFile& read) {
  std::optional<HostSettings> now = window.Settings();
  if (!now || read.LeaveAlone) return;
  HostSettings settings = read.Settings;
  for (const SettingKey& key : SettingKeys()) {
    std::string value = key.Get(*now);
    if (key.Remembered && !value.empty()) key.Set(settings, value);
  }
  std::string error;
  if (!WriteHostSettings(HostSettingsPath(), read.Settings, settings, error)) Say(info, error);
}

static void PrintTextScreen() {
  if (pc::VideoMode() == 0x13) return;
  std::vector<std::string> lines = TextScreenLines();
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The window's options: the remembered settings (a window run starts from them; a headless
// run neither reads nor writes them) with the command line's laid over them.
static LiveOptions WindowOptions(const HostArgs& args, const ProgramInfo& info, HostFile& file) {
  LiveOptions window;
  window.NoPad = args.NoPad;
  window.Keyboard = args.Keyboard;
  // A window run starts from the remembered settings; a headless run neither reads nor
  // writes them. The command line's options are for this run only: they are laid over the
  // remembered settings here, and what is written back at the end is the remembered settings
  // with what the player changed in the window.
  if (!args.Headless && kSettingsFile) {
    file = ReadHostSettings(HostSettingsPath());
    for (const std::string& problem : file.Problems) Say(info, problem);
  }
  window.Remembered = window.Settings = file.Settings;
  for (const auto& [key, value] : args.Window) key->Set(window.Settings, value);
  window.DisplayChosen = args.WindowValue("display").has_value();
  window.SizeChosen = args.WindowValue("width").has_value();
  return window;
}

// The script of --headless or --replay, or nothing after saying what is wrong with it.
static std::optional<Script> ScriptOf(const char* path, const ProgramInfo& info) {
  try {
    return LoadScript(path, info.OwnFiles);
  } catch (const ScriptError& e) {
    if (e.Line > 0)
      Say(info, std::string(path) + ":" + std::to_string(e.Line) + ": " + e.what());
    else
      Say(info, e.what());
    return std::nullopt;
  }
}

namespace {

int RunHost(int argc, char** argv, const ProgramInfo& info, int (*run)(), OpenLive open,
            FrontEnd& headlessHost) {
  HostArgs args =
      ParseHostArgs(std::vector<std::string>(argv + (argc > 0), argv + argc), info);
  switch (args.What) {
    case HostArgs::Help:
      Help(info, args.GameDir ? args.GameDir->c_str() : nullptr);
      return 0;
    case HostArgs::Version:
      std::printf("%s\n", VersionLine(info).c_str());
      return 0;
    case HostArgs::Refused:
      Say(info, args.Error + "; try --help");
      return 2;
    case HostArgs::Run:
      break;
  }
  const char* headless = args.Headless ? args.Headless->c_str() : nullptr;
  const char* replay = args.Replay ? args.Replay->c_str() : nullptr;
  const char* record = args.Record ? args.Record->c_str() : nullptr;
  const char* gamedir = args.GameDir ? args.GameDir->c_str() : nullptr;
  HostFile settingsFile;
  LiveOptions window = WindowOptions(args, info, settingsFile);

  // The game folder, before any window opens.
  GameFolders folders;
  try {
    folders = FindGameFolders(gamedir, true, info.FolderMarks);
    pc::SetDosFolders(folders.Player, folders.Installed);
    // Whatever route a name takes (a link, a folder that is one), the installed data stays
    // as installed, also for root.
    files::SetWriteProtectedFolder(InstalledDataFolder());
  } catch (const HostError& e) {
    Say(info, e.Message);
    return 1;
  }
  // One level alone: its folder lasts as long as the run; what killed runs left goes first.
  std::unique_ptr<LevelOverlay> overlay;
  if (info.LevelFile) TidyLevelOverlays(info.Name);
  if (args.Level) {
    try {
      overlay = std::make_unique<LevelOverlay>(*args.Level, info.LevelFile, info.LevelPrefix,
                                               info.Name, info.LevelProblem);
    } catch (const HostError& e) {
      Say(info, e.Message);
      return 1;
    }
  }

  // A level from outside, kept among the player's and opened by the keys that open a level.
  std::deque<pc::KeyEvent> typed;
  if (args.Import) {
    try {
      KeptLevel kept = KeepLevel(*args.Import, info);
      Say(info, *args.Import + " is kept as " + kept.Path + ", level " +
                    std::to_string(kept.Number));
      typed = OpenLevelKeys(info, kept.Number);
    } catch (const HostError& e) {
      Say(info, e.Message);
      return 1;
    }
  }

  // A recording that could not be written is said before the program starts.
  if (record) {
    std::string refused = RecordingRefused(record, info.OwnFiles);
    if (refused.empty())
      refused = RecordingRefusedByIdentity(record, info, folders, args.Level.value_or(""));
    if (!refused.empty()) {
      Say(info, refused);
      return 2;
    }
  }

  std::optional<Script> script;
  if (const char* path = headless ? headless : replay)
    if (!(script = ScriptOf(path, info))) return 2;

  // What interrupted saves left (of the program's files and its screenshots), before the
  // program reads its files.
  TidyAtStart(info, folders);
  CatchEndingSignals();
  // A display that goes away ends the run at once: the level played alone leaves nothing.
  OnDisplayLost([&](const std::string& display) {
    overlay.reset();
    EndWithoutDisplay(info, display);
  });
  KeepWorkWhenEnded([&info] { KeepUnsavedWorkOnce(info); });
  // Lifted when the run is over, after the window has closed.
  struct Lifted {
    ~Lifted() {
      OnDisplayLost(nullptr);
      KeepWorkWhenEnded(nullptr);
    }
  } lifted;
  Recorder recorder;
  std::vector<FileHash> expected;
  if (script) expected = script->FileHashes;
  std::optional<ScriptPlayer> headlessScript;
  std::unique_ptr<LiveSession> windowSession;
  uint32_t start = 0;
  try {
    if (headless) {
      start = script->StartTimeOfDay;
      headlessScript.emplace(std::move(*script));
      pc::SetStartTimeOfDay(start);
    } else {
      if (replay) window.Replay = std::move(script);
      if (!open) throw HostError{"this build has no window; run with --headless SCRIPT"};
      windowSession = open(info, window, record ? &recorder : nullptr);
      start = windowSession->StartTimeOfDay();
    }
  } catch (const HostError& e) {
    Say(info, e.Message);
    return 1;
  }
  if (record) {
    RecordEndingIn(&recorder);
    std::string error;
    if (!recorder.Open(record, start, error, info.OwnFiles)) {
      Say(info, error);
      pc::AttachHost(nullptr);
      return 1;
    }
  }

  FileLog files(info.Name, record ? &recorder : nullptr, std::move(expected));
  if (info.LevelFile && !args.Level)
    files.HintWhenDiffers(info.LevelFile,
                          "if it was recorded with --level FILE, add the same --level FILE");
  // The live loop drives the program, in the front end the run has.
  LoopOptions loop;
  loop.Info = &info;
  loop.Record = record ? &recorder : nullptr;
  loop.Keyboard = args.Keyboard;
  loop.Shots = window.Settings;
  FrontEnd* front = nullptr;
  if (headlessScript) {
    front = &headlessHost;
    loop.Virtual = true;
    loop.Replay = &*headlessScript;
  } else if (windowSession && (front = windowSession->Front())) {
    loop.Replay = windowSession->Replay();
    loop.Refresh = windowSession->Refresh();
  }
  // The keys that open an imported level, typed ahead of the player's at their machine times.
  loop.TypedAhead = std::move(typed);
  int status;
  try {
    status = front ? LiveLoop(*front, loop).Run(run) : run();
    PrintTextScreen();
    if (status != 0 && pc::VideoMode() != 0x13) {
      std::string help = HelpfulLine(info, TextScreenLines(), files);
      if (!help.empty()) std::fprintf(stderr, "%s\n", help.c_str());
    }
  } catch (const ScriptEnded&) {
    Say(info, "script ended");
    status = 124;
  } catch (const HostError& e) {
    Say(info, e.Message);
    // The run cannot go on (a recording or a script's file that cannot be written): what the
    // user would lose is kept as an ending signal keeps it.
    KeepUnsavedWorkOnce(info);
    status = 1;
  }
  if (windowSession && kSettingsFile) RememberSettings(info, *windowSession, settingsFile);
  if (record) {
    // A recording that could not be written whole is a failed run, whatever the program did.
    std::string error;
    if (!recorder.End(pc::Now(), error) && status != 1) {
      Say(info, error);
      status = 1;
    }
  }
  RecordEndingIn(nullptr);
  pc::AttachHost(nullptr);
  // Ended from outside: the status says by which signal, as a shell's would.
  if (EndingSignal() != 0) status = 128 + EndingSignal();
  return status;
}

}  // namespace

int HostMainWith(int argc, char** argv, const ProgramInfo& info, int (*run)(), OpenLive open,
                 FrontEnd& headless) {
  int status = RunHost(argc, argv, info, run, open, headless);
#ifdef __EMSCRIPTEN__
  // In a page the program has slept through the browser's display frames, so what main
  // returns reaches no one: the page learns the status from the exit itself.
  std::exit(status);
#endif
  return status;
}

}  // namespace host
