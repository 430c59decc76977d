// The host entry of host.h: the command line, the choice of host, and the end of a run as
// the terminal sees it (the text screen's last lines and the exit status).
#include "host/host.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "host/headless.h"
#include "host/layouts.h"
#include "host/screen.h"
#include "host/session.h"
#include "host/window.h"
#include "pc/pc.h"
#include "pc/video.h"

namespace host {

static void Usage(FILE* out, const ProgramInfo& info) {
  std::fprintf(out,
               "usage: %s [--headless SCRIPT | --replay SCRIPT] [--record FILE] [--fullscreen] "
               "[--integer-scale] [--keyboard LAYOUT] [--help] [--version]\n",
               info.Name);
}

static void Help(const ProgramInfo& info) {
  Usage(stdout, info);
  std::printf(
      "\n"
      "  --headless SCRIPT  run without a window, keys and screenshots from SCRIPT\n"
      "  --replay SCRIPT    play SCRIPT in the window (the keyboard only closes it)\n"
      "  --record FILE      write the session's keys to FILE as a script\n"
      "  --fullscreen       start in fullscreen (Alt+Enter toggles it)\n"
      "  --integer-scale    scale the screen by whole multiples only\n"
      "  --keyboard LAYOUT  type with a layout of ours (us, de, fr, uk) instead of the\n"
      "                     desktop's; us types exactly as a US keyboard without a driver\n"
      "  --help             show this text\n"
      "  --version          show the version\n"
      "\n"
      "In the window, Print Screen writes a numbered PNG into the current directory.\n"
      "Keys act by their position; the characters they type (the answers Y and N, + and -,\n"
      "the forms) follow the desktop's keyboard layout, or the one --keyboard names.\n");
}

static void PrintTextScreen() {
  if (pc::VideoMode() == 0x13) return;
  std::vector<std::string> lines = TextScreenLines();
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int HostMain(int argc, char** argv, const ProgramInfo& info, int (*run)()) {
  const char* headless = nullptr;
  const char* replay = nullptr;
  const char* record = nullptr;
  WindowOptions window;
  const char* keyboard = nullptr;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    auto value = [&](const char*& into) {
      if (i + 1 >= argc || into) return false;
      into = argv[++i];
      return true;
    };
    bool ok = true;
    if (arg == "--help") {
      Help(info);
      return 0;
    } else if (arg == "--version") {
      std::printf("%s %s\n", info.Name, info.Version);
      return 0;
    } else if (arg == "--headless") {
      ok = value(headless);
    } else if (arg == "--replay") {
      ok = value(replay);
    } else if (arg == "--record") {
      ok = value(record);
    } else if (arg == "--fullscreen") {
      window.Fullscreen = true;
    } else if (arg == "--integer-scale") {
      window.IntegerScale = true;
    } else if (arg == "--keyboard") {
      ok = value(keyboard);
      if (ok && !(window.Keyboard = FindLayout(keyboard))) {
        std::fprintf(stderr, "%s: unknown keyboard layout \"%s\" (there are %s)\n", info.Name,
                     keyboard, LayoutNames());
        return 2;
      }
    } else {
      ok = false;
    }
    if (!ok || (headless && replay)) {
      Usage(stderr, info);
      return 2;
    }
  }

  std::optional<Script> script;
  if (const char* path = headless ? headless : replay) {
    try {
      script = LoadScript(path);
    } catch (const ScriptError& e) {
      if (e.Line > 0)
        std::fprintf(stderr, "%s: %s:%d: %s\n", info.Name, path, e.Line, e.what());
      else
        std::fprintf(stderr, "%s: %s\n", info.Name, e.what());
      return 2;
    }
  }

  Recorder recorder;
  std::unique_ptr<HeadlessHost> headlessHost;
  std::unique_ptr<WindowSession> windowSession;
  uint32_t start = 0;
  try {
    if (headless) {
      start = script->StartTimeOfDay;
      headlessHost = std::make_unique<HeadlessHost>(std::move(*script), info.Close,
                                                    record ? &recorder : nullptr);
      pc::AttachHost(headlessHost.get());
      pc::SetStartTimeOfDay(start);
    } else {
      if (replay) window.Replay = std::move(script);
      windowSession = OpenWindow(info, window, record ? &recorder : nullptr);
      start = windowSession->StartTimeOfDay();
    }
  } catch (const HostError& e) {
    std::fprintf(stderr, "%s: %s\n", info.Name, e.Message.c_str());
    return 1;
  }
  if (record) {
    std::string error;
    if (!recorder.Open(record, start, error)) {
      std::fprintf(stderr, "%s: %s\n", info.Name, error.c_str());
      pc::AttachHost(nullptr);
      return 1;
    }
  }

  int status;
  try {
    status = run();
    recorder.End(pc::Now());
    PrintTextScreen();
  } catch (const ScriptEnded&) {
    recorder.End(pc::Now());
    std::fprintf(stderr, "script ended\n");
    status = 124;
  } catch (const HostError& e) {
    recorder.End(pc::Now());
    std::fprintf(stderr, "%s: %s\n", info.Name, e.Message.c_str());
    status = 1;
  }
  pc::AttachHost(nullptr);
  return status;
}

}  // namespace host

#ifndef ZK_HAVE_WINDOW
namespace host {
std::unique_ptr<WindowSession> OpenWindow(const ProgramInfo&, const WindowOptions&, Recorder*) {
  throw HostError{"this build has no window; run with --headless SCRIPT"};
}
}  // namespace host
#endif
