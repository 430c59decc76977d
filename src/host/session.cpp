// The script player and the recorder of session.h.
#include "host/session.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/keys.h"
#include "host/layouts.h"
#include "host/screen.h"
#include "host/signals.h"
#include "pc/pc.h"

namespace host {

// Turns live input into machine-time events and writes them out as script text that can be
// replayed. LiveInput::Take stamps the front of its queue through StampInput and tells the
// recorder, if there is one, before handing the event on. The Recorder writes the time since last_
// as a wait and then the command, so times must reach it in order; Open comes first and End last.
// A script's commands are played here too, with waits adding up in time_.
constexpr uint64_t kBiosTicksPerDay = 0x1800B0;

Recorder::~Recorder() {
  if (file_) std::fclose(file_);
}

std::string RecordingRefused(const std::string& path) {
  if (IsProgramFile(path)) return "--record may not write the game's own file \"" + path + "\"";
  struct stat st;
  // A failed stat passes, since a name that does not exist yet is allowed; Open reports a path
  // that cannot be created.
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return "--record needs a regular file or a new name, and " + path + " is " +
           (S_ISDIR(st.st_mode) ? "a folder" : S_ISFIFO(st.st_mode) ? "a pipe" : "a device");
  return "";
}

bool Recorder::Open(const std::string& path, uint32_t startTimeOfDay, std::string& error) {
  path_ = path;
  error = RecordingRefused(path);
  if (!error.empty()) return false;
  // Never waiting for a reader, and only ever a regular file, whatever appeared since the check.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    // Asking again gives a message that names what is there now; the general one serves if the
    // path has changed once more.
    error = RecordingRefused(path);
    if (error.empty()) error = "--record needs a regular file or a new name: " + path;
    return false;
  }
  // Old contents are cut only here, once the descriptor is known to be a regular file. Writes go
  // back to blocking before stdio takes it over.
  if (fd >= 0 && (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || ftruncate(fd, 0) != 0)) {
    close(fd);
    fd = -1;
  }
  file_ = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!file_) {
    error = "cannot write the recording " + path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  // The clock must precede every wait: only there does a script reader take it as the start time
  // instead of a command.
  if (!Put("clock " + FormatClock(startTimeOfDay) + "\n")) {
    error = failure_;
    return false;
  }
  return true;
}

// Every line is flushed at once, so a session that crashes still leaves its input behind,
// and checked, so a recording that cannot be written (a full disk) ends the run loudly.
bool Recorder::Put(const std::string& line) {
  if (!file_) return false;
  if (std::fputs(line.c_str(), file_) < 0 || std::fflush(file_) != 0) {
    failure_ = "cannot write the recording " + path_ + ": " + std::strerror(errno);
    // With file_ null, later Key and Close calls do nothing, and failure_ keeps the reason for End
    // to report.
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

void Recorder::PutOrEnd(const std::string& line) {
  if (!Put(line)) throw HostError{failure_};
}

// With last_ at 40 ms, an event at 47.874015 ms writes "wait 7.874015". An event at or before
// last_ writes no wait and leaves last_ alone.
void Recorder::WaitTo(int64_t time) {
  if (time > last_) PutOrEnd("wait " + FormatMilliseconds(time - last_) + "\n");
  last_ = std::max(last_, time);
}

void Recorder::Key(const pc::KeyEvent& event) {
  if (!file_) return;
  WaitTo(event.time);
  const char* name = KeyNameOf(event.usage);
  if (name) {  // the hosts hand on only keys of the table
    // A press that carries its character says which, so the replay gives the program the
    // same, whatever the BIOS's own table would make of the key with the shift state it has.
    const int16_t c = event.character;
    // Character 0x82 is written as "é" and kNoCharacter as empty quotes, which differs from a
    // press without quotes: that one leaves the character to the BIOS table.
    if (event.down && c != pc::kBiosTable)
      PutOrEnd(std::string("press ") + name + " \"" +
               (c == pc::kNoCharacter ? std::string() : Utf8Of(UnicodeOfCp437(uint8_t(c)))) +
               "\"\n");
    else
      PutOrEnd(std::string(event.down ? "press " : "release ") + name + "\n");
  }
}

void Recorder::Close(int64_t time) {
  if (!file_) return;
  WaitTo(time);
  PutOrEnd("close\n");
}

void Recorder::FileRead(const std::string& name, const std::string& hash) {
  if (!file_) return;
  PutOrEnd("# file " + name + " " + (hash.empty() ? std::string("unreadable") : hash) + "\n");
}

bool Recorder::End(int64_t time, std::string& error) {
  // Without a file the result rests on failure_: a recorder never opened ends well, one whose
  // write failed gives its reason again.
  if (!file_) {
    error = failure_;
    return failure_.empty();
  }
  if (time > last_ && !Put("wait " + FormatMilliseconds(time - last_) + "\n")) {
    error = failure_;
    return false;
  }
  last_ = std::max(last_, time);
  // Closing can fail too, and the pointer is spent either way, so file_ is cleared before the
  // result is looked at; the destructor would otherwise close it twice.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!closed) {
    failure_ = "cannot write the recording " + path_ + ": " + std::strerror(errno);
    error = failure_;
  }
  return closed;
}

// Whatever is neither Shot nor Screen is written as a dump, so a new kind of command needs its own
// case in Next before the default.
static void Write(const ScriptCommand& c) {
  std::string error;
  bool ok = true;
  if (c.What == ScriptCommand::Shot) {
    ok = WritePng(c.File, RenderScreen(), error);
  } else if (c.What == ScriptCommand::Screen) {
    std::string text = TextScreenFile();
    ok = WriteFile(c.File, text.data(), text.size(), error);
  } else {
    std::vector<uint8_t> dump = ScreenDump();
    ok = WriteFile(c.File, dump.data(), dump.size(), error);
  }
  if (!ok) throw HostError{"line " + std::to_string(c.Line) + ": " + error};
}

std::optional<ScriptCommand> ScriptPlayer::Take() {
  while (spelt_.empty() && next_ < script_.Commands.size()) {
    const ScriptCommand& c = script_.Commands[next_];
    if (c.What != ScriptCommand::Type) {
      ++next_;
      return c;
    }
    // A Type command stays at next_ while its strokes are spelt one at a time. With TypedCount 2,
    // strokes 0 and 1 fill spelt_ in turn, and the pass after them resets stroke_ and moves on.
    if (stroke_ < c.TypedCount) {
      for (ScriptCommand& step : StrokeCommands(script_, c, stroke_++)) spelt_.push_back(step);
    } else {
      stroke_ = 0;
      ++next_;
    }
  }
  if (spelt_.empty()) return std::nullopt;
  ScriptCommand c = spelt_.front();
  spelt_.pop_front();
  return c;
}

std::optional<Input> ScriptPlayer::Next(int64_t now, int64_t until) {
  while (!Done() && time_ <= until) {
    std::optional<ScriptCommand> taken = Take();
    if (!taken) break;
    const ScriptCommand& c = *taken;
    int64_t at = std::max(time_, now);
    switch (c.What) {
      case ScriptCommand::Wait:
        time_ += c.Nanoseconds;
        break;
      case ScriptCommand::Press:
      case ScriptCommand::Release:
        return Input{Input::Key,
                     pc::KeyEvent{at, c.Usage, c.What == ScriptCommand::Press, c.Character}};
      case ScriptCommand::Close:
        return Input{Input::Close, pc::KeyEvent{at, 0, false}};
      case ScriptCommand::Clock: {
        // The time of day is to read c.Hundredths now: move the time at machine time 0.
        int64_t day = 8'640'000;
        // The remainder keeps the sign: a clock of 6000 reached 90 s in gives -3000, so a day is
        // added to make 8637000, or 23:59:30.00.
        int64_t start = (int64_t(c.Hundredths) - at / 10'000'000) % day;
        pc::SetStartTimeOfDay(uint32_t(start < 0 ? start + day : start));
        // The BIOS tick count goes along, as DOS's TIME command sets it.
        uint32_t ticks = uint32_t(uint64_t(c.Hundredths) * kBiosTicksPerDay / day);
        pc::PokeWord(0x40, 0x6C, uint16_t(ticks));
        pc::PokeWord(0x40, 0x6E, uint16_t(ticks >> 16));
        break;
      }
      default:
        Write(c);
    }
  }
  return std::nullopt;
}

std::optional<int64_t> StampInput(int64_t raw, int64_t now, int64_t until, int64_t lastEmptyUntil) {
  // A stamp must fall after lastEmptyUntil and not before now; when that leaves no room up to
  // until, the input has to wait for a later call.
  int64_t lo = std::max(now, lastEmptyUntil + 1);
  if (lo > until) return std::nullopt;
  int64_t t = std::clamp(raw, lo, until);
  constexpr int64_t kMs = 1'000'000;
  // Rounding goes up so the stamp cannot drop below lo. A raw 7.2 ms becomes 8 ms, but stays 7.2
  // ms when until is 7.5 ms.
  int64_t whole = (t + kMs - 1) / kMs * kMs;
  return whole <= until ? whole : t;
}

std::optional<pc::KeyEvent> LiveInput::Take(int64_t now, int64_t until, bool closeQuits) {
  while (!queue_.empty()) {
    Pending p = queue_.front();
    std::optional<int64_t> stamp = StampInput(p.Raw, now, until, lastEmptyUntil_);
    // Returning before the pop keeps the input at the front for the next call.
    if (!stamp) return std::nullopt;
    int64_t t = *stamp;
    queue_.pop_front();
    if (p.In.What == Input::Close) {
      if (closeQuits || close_ == CloseAction::Quit) {
        if (closed_) continue;  // one close is enough: the program is ending
        closed_ = true;
        // Recorded before the throw, which leaves the method at once.
        if (recorder_) recorder_->Close(t);
        throw pc::CloseRequested{};
      }
      // The flag is still set when no key but a close's own Escape has been handed on since the
      // last close.
      if (closeUnanswered_) EndFromOutside();
      closeUnanswered_ = true;
      // Pushed to the front in reverse, so the press comes out before the release and both go
      // ahead of input already queued. Being marked as from a close, they do not clear
      // closeUnanswered_.
      queue_.push_front({Input{Input::Key, {0, kUsageEscape, false}}, t, true});
      queue_.push_front({Input{Input::Key, {0, kUsageEscape, true}}, t, true});
      continue;
    }
    if (!p.FromClose) closeUnanswered_ = false;
    pc::KeyEvent event = p.In.Event;
    event.time = t;
    if (recorder_) recorder_->Key(event);
    return event;
  }
  return std::nullopt;
}

// Quitting records the close and throws, so the call does not return. Otherwise an Escape press
// and release with the same time join the back of the queue, and the recorder is not told here.
void QueueClose(CloseAction action, int64_t time, std::deque<pc::KeyEvent>& queue,
                Recorder* recorder) {
  if (action == CloseAction::Quit) {
    if (recorder) recorder->Close(time);
    throw pc::CloseRequested{};
  }
  queue.push_back({time, kUsageEscape, true});
  queue.push_back({time, kUsageEscape, false});
}

}  // namespace host
