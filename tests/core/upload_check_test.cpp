// Files brought in from outside: whatever the programs' readers read without a run-time error
// is taken, values and all, and a file they end on (a wrong name, a size that is no level's,
// more enemies than the heap holds, settings short of their 21 bytes) is refused with its
// reason, as are settings whose shots or explosions run backwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "core/upload_check.h"
#include "formats/level_file.h"
#include "formats/real48.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The default level header and `enemies` enemies on the screen.
Bytes Level(size_t enemies) {
  LevelFile level{DefaultLevelSettings(), {}};
  for (size_t k = 0; k < enemies; k++)
    level.Enemies.push_back({double(10 + k % 30 * 10), double(5 + k / 30 * 10)});
  Bytes bytes;
  EXPECT_TRUE(EncodeLevel(level, bytes));
  return bytes;
}

Bytes Settings() {
  Bytes bytes(GameSettingsSize);
  EncodeGameSettings(DefaultGameSettings(), bytes.data());
  return bytes;
}

Bytes With(Bytes bytes, size_t at, double value) {
  EXPECT_TRUE(PutReal48(value, bytes.data() + at));
  return bytes;
}
Bytes Resized(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// An empty result means the file is taken; otherwise the text is the reason for refusing it.
std::string Check(const std::string& name, const Bytes& bytes) {
  return CheckUpload(name, bytes.data(), bytes.size());
}

TEST(UploadCheck, WhatTheReadersReadIsTaken) {
  const std::vector<std::pair<std::string, Bytes>> taken = {
      {"zklevel.1", Level(0)},
      {"zklevel.0", Level(3)},
      {"zklevel.65535", Level(MostReadableEnemies())},
      {"zklevel.2", Bytes(26, 0xFF)},                        // every value as large as it goes
      {"zklevel.4", With(Level(40), 14 + 12 * 39 + 6, 1e10)},  // far off any screen
      {"zklevel.5", With(Level(1), 2, -1e6)},
      {"zkrent.cfg", Settings()},
      {"zkrent.cfg", Bytes(21)},                  // no keys at all, nothing moves
      {"zkrent.cfg", Resized(Settings(), 4096)},  // read for its first 21 bytes
      {"zkrent.cfg", With(Settings(), 3, 1e9)},
      {"zkrent.cfg", With(Settings(), 3, -2)},
  };
  for (const auto& [name, bytes] : taken) EXPECT_EQ(Check(name, bytes), "") << name << " " << bytes.size();
}

// A null reason marks a case where the exact wording is left open, and the loop then only requires
// the message to begin with the file name.
struct Refused {
  const char* what;
  std::string name;
  Bytes bytes;
  const char* reason;  // the whole line
};

TEST(UploadCheck, WhatTheReadersEndOnIsRefusedWithItsReason) {
  const std::vector<Refused> cases = {
      {"another name", "level1.dat", Level(1),
       "level1.dat is not a level or settings file: they are named zklevel.<number> "
       "(zklevel.1 ... zklevel.65535) or zkrent.cfg"},
      {"a leading zero", "zklevel.01", Level(1), nullptr},
      {"a number beyond 16 bits", "zklevel.65536", Level(1), nullptr},
      {"a partial enemy", "zklevel.2", Bytes(14 + 12 + 5),
       "zklevel.2 has 31 bytes: a level has 14 and 12 more for each enemy"},
      {"a short header", "zklevel.2", Bytes(13), nullptr},
      {"more enemies than the heap holds", "zklevel.2", Level(MostReadableEnemies() + 1),
       nullptr},
      {"larger than any file of the game", "zklevel.3", Bytes(LevelFileSize(87381)),
       "zklevel.3 has 1048586 bytes: no file of the game is larger than 1 MiB"},
      {"settings a byte short", "zkrent.cfg", Resized(Settings(), 20),
       "zkrent.cfg has 20 bytes: the programs read 21 from it"},
      {"shots that fly backwards", "zkrent.cfg", With(Settings(), 9, -1),
       "zkrent.cfg: Bullet offset is -1, below 0: shots that move backwards never leave the "
       "screen and fill the memory"},
      {"explosions that run backwards", "zkrent.cfg", With(Settings(), 15, -0.1),
       "zkrent.cfg: Frame delay is -0.1, below 0: explosions that run backwards never finish, "
       "and no level ends"},
  };
  for (const Refused& c : cases) {
    std::string got = Check(c.name, c.bytes);
    if (c.reason)
      EXPECT_EQ(got, c.reason) << c.what;
    else
      EXPECT_EQ(got.rfind(c.name, 0), 0u) << c.what << ": " << got;
    EXPECT_EQ(got.find('\n'), std::string::npos) << c.what;
  }
  EXPECT_EQ(Check("zklevel.2", Level(MostReadableEnemies() + 1)),
            "zklevel.2 has " + std::to_string(MostReadableEnemies() + 1) +
                " enemies: the game's memory holds at most " + std::to_string(MostReadableEnemies()));
}

}  // namespace
