// A host for long runs of random input: it presses and releases keys picked at random (a fixed
// seed, so every run is the same) at random moments, holds each for a random time, and ends
// the program when its machine time is used up. At every wait it hands the machine time to an
// observer, so a test can look at the program's state while it runs.
// Header-only so every test folder can include it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/keys.h"
#include "pc/pc.h"

namespace soak {

constexpr int64_t kMs = 1000000;  // nanoseconds
constexpr int64_t kMinute = 60000 * kMs;

// A longer or another soak by hand: ZK_SOAK_MINUTES sets the machine time of each soak (10 by
// default), ZK_SOAK_SEED shifts every seed. The tests run with the defaults.
inline int64_t Minutes() {
  const char* text = std::getenv("ZK_SOAK_MINUTES");
  const long minutes = text ? std::strtol(text, nullptr, 10) : 0;
  return minutes > 0 ? minutes : 10;
}
inline uint32_t SeedShift() {
  const char* text = std::getenv("ZK_SOAK_SEED");
  return text ? uint32_t(std::strtoul(text, nullptr, 10)) : 0;
}

// A key by its host name, how often it is picked relative to the others, and the longest it
// is held (milliseconds).
struct KeyChoice {
  std::string Name;
  uint32_t Weight;
  uint32_t LongestHold;
};

class RandomKeys : public pc::HostLink {
 public:
  // The program is closed (a halt with code 0 through its exit procedures) once `limit` of
  // machine time has passed. With several sets of keys, Mode says which one to pick from.
  RandomKeys(uint32_t seed, const std::vector<std::vector<KeyChoice>>& sets, int64_t limit)
      : seed_(seed ? seed : 1), limit_(limit) {
    for (const std::vector<KeyChoice>& set : sets) {
      Set keys;
      for (const KeyChoice& k : set) {
        std::optional<uint16_t> usage = host::KeyUsage(k.Name);
        if (!usage) throw std::runtime_error("no such key: " + k.Name);
        keys.Keys.push_back({*usage, k.Weight, k.LongestHold});
        keys.Total += k.Weight;
      }
      sets_.push_back(keys);
    }
  }

  std::function<size_t()> Mode;              // which set of keys fits the program's state
  std::function<void(int64_t now)> Observe;  // called at every wait
  int64_t Now() const { return now_; }
  uint64_t KeysSent() const { return sent_; }

  std::optional<pc::KeyEvent> Wait(int64_t now, int64_t until) override {
    now_ = now;
    if (Observe) Observe(now);
    if (now >= limit_) throw pc::CloseRequested{};
    // A wait without a bound still gets a few keys ahead of it.
    while (next_ <= until && events_.size() < 64) Schedule();
    if (!events_.empty() && events_.begin()->first.first <= until) {
      auto first = events_.begin();
      pc::KeyEvent e{first->first.first < now ? now : first->first.first, first->second.first,
                     first->second.second};
      events_.erase(first);
      ++sent_;
      return e;
    }
    return std::nullopt;
  }
  void Present() override {}

 private:
  struct Key {
    uint16_t Usage;
    uint32_t Weight, LongestHold;
  };
  struct Set {
    std::vector<Key> Keys;
    uint32_t Total = 0;
  };

  uint32_t Next() {  // xorshift32
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return seed_;
  }

  // One more key: pressed at next_, released after its hold, unless it is still held.
  void Schedule() {
    const Set& set = sets_[Mode ? Mode() % sets_.size() : 0];
    uint32_t pick = Next() % set.Total;
    size_t i = 0;
    while (pick >= set.Keys[i].Weight) pick -= set.Keys[i++].Weight;
    const Key& key = set.Keys[i];
    int64_t& heldUntil = heldUntil_[key.Usage];
    if (heldUntil < next_) {
      const int64_t hold = int64_t(20 + Next() % key.LongestHold) * kMs;
      Add(next_, key.Usage, true);
      Add(next_ + hold, key.Usage, false);
      heldUntil = next_ + hold;
    }
    next_ += int64_t(10 + Next() % 400) * kMs;
  }

  void Add(int64_t time, uint16_t usage, bool down) {
    events_.emplace(std::make_pair(time, order_++), std::make_pair(usage, down));
  }

  uint32_t seed_;
  int64_t limit_;
  std::vector<Set> sets_;
  int64_t next_ = 0, now_ = 0;
  uint64_t order_ = 0, sent_ = 0;
  std::map<std::pair<int64_t, uint64_t>, std::pair<uint16_t, bool>> events_;
  std::map<uint16_t, int64_t> heldUntil_;
};

// The same for a built program: a headless script that sets the clock, then presses and
// releases keys picked at random from one set for lengthMs of machine time, writing the text
// screen to markNNNN.txt every markMs, so the marks left afterwards tell how far a program
// that ended early got.
inline std::vector<std::string> RandomScript(uint32_t seed, const std::vector<KeyChoice>& keys,
                                             int64_t lengthMs, int64_t markMs) {
  uint32_t state = seed ? seed : 1;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  uint32_t total = 0;
  for (const KeyChoice& k : keys) total += k.Weight;
  // (time, order) -> line
  std::map<std::pair<int64_t, uint64_t>, std::string> lines;
  std::map<std::string, int64_t> heldUntil;
  uint64_t order = 0;
  for (int64_t t = 0; t < lengthMs; t += 10 + next() % 400) {
    uint32_t pick = next() % total;
    size_t i = 0;
    while (pick >= keys[i].Weight) pick -= keys[i++].Weight;
    const KeyChoice& key = keys[i];
    if (heldUntil[key.Name] >= t) continue;
    const int64_t hold = 20 + next() % key.LongestHold;
    lines[{t, order++}] = "press " + key.Name;
    lines[{t + hold, order++}] = "release " + key.Name;
    heldUntil[key.Name] = t + hold;
  }
  for (int64_t t = markMs, n = 1; t <= lengthMs; t += markMs, ++n) {
    char name[48];
    std::snprintf(name, sizeof name, "screen mark%04lld.txt", static_cast<long long>(n));
    lines[{t, order++}] = name;
  }
  std::vector<std::string> script;
  const uint32_t clock = seed * 97 % 8640000;  // hundredths of a second since midnight
  char line[40];
  std::snprintf(line, sizeof line, "clock %02u:%02u:%02u.%02u", clock / 360000, clock / 6000 % 60,
                clock / 100 % 60, clock % 100);
  script.push_back(line);
  int64_t at = 0;
  for (const auto& entry : lines) {
    if (entry.first.first > at) script.push_back("wait " + std::to_string(entry.first.first - at));
    at = entry.first.first;
    script.push_back(entry.second);
  }
  script.push_back("wait 100");
  return script;
}

// Whether a program's standard error shows a report of one of the sanitizers.
inline bool SanitizerReported(const std::string& errors) {
  return errors.find("Sanitizer") != std::string::npos ||
         errors.find("runtime error:") != std::string::npos;
}

// The marks a run of RandomScript left in `folder`: how many of mark0001.txt, mark0002.txt, …
// exist in a row, that is how many markMs stretches the program lived through.
inline int CountMarks(const std::filesystem::path& folder) {
  int marks = 0;
  for (char name[32];; ++marks) {
    std::snprintf(name, sizeof name, "mark%04d.txt", marks + 1);
    if (!std::filesystem::exists(folder / name)) return marks;
  }
}

// Removes the marks of the run before, so CountMarks sees only the next run's.
inline void ClearMarks(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().rfind("mark", 0) == 0)
      std::filesystem::remove(entry.path());
}

}  // namespace soak
