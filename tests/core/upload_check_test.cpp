// Files brought in from outside: the levels and settings the game can play are taken, and
// each one it cannot (a wrong name or size, too many enemies, a value that ends the game
// with a run-time error or keeps a level from ending) is refused with its reason.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/state.h"
#include "core/upload_check.h"
#include "machine/runtime.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Overwrites six bytes in place without a bounds check, so the caller must have made at least at +
// 6 bytes available.
void PutReal(Bytes& bytes, size_t at, Real value) {
  Real48 r = EncodeReal48(value);
  std::memcpy(bytes.data() + at, r.Bytes, 6);
}

// The default level header and `enemies` enemies on the screen.
Bytes Level(size_t enemies) {
  // The header takes 14 bytes and each enemy 12, so enemy k, counted from 0, has its X at 14 + 12k
  // and its Y at 20 + 12k. Rows hold 30 enemies: k = 31 gives X = 10 + 1 * 10 = 20 and Y = 5 + 1 *
  // 10 = 15.
  Bytes bytes(LevelSettingsSize);
  EncodeLevelSettings(DefaultLevelSettings(), bytes.data());
  for (size_t k = 0; k < enemies; k++) {
    bytes.resize(bytes.size() + 12);
    PutReal(bytes, bytes.size() - 12, Real(10 + k % 30 * 10));
    PutReal(bytes, bytes.size() - 6, Real(5 + k / 30 * 10));
  }
  return bytes;
}

Bytes Settings() {
  Bytes bytes(GameSettingsSize);
  EncodeGameSettings(DefaultGameSettings(), bytes.data());
  return bytes;
}

// An empty result means the file is taken; otherwise the text is the reason for refusing it.
std::string Check(const std::string& name, const Bytes& bytes) {
  return CheckUpload(name, bytes.data(), bytes.size());
}

TEST(UploadCheck, FilesTheGamePlaysAreTaken) {
  // The accepted cases sit on the limits: a level with no enemies is just its 14 bytes, 65535 is
  // the highest number, and the enemy count is exactly the maximum.
  EXPECT_EQ(Check("zklevel.1", Level(0)), "");
  EXPECT_EQ(Check("zklevel.65535", Level(MaxCheckedEnemies)), "");
  EXPECT_EQ(Check("zklevel.0", Level(3)), "");
  Bytes far = Level(1);  // off the screen, but inside what a coordinate holds
  // 14 and 20 are the X and Y of the only enemy. Both ends of the 16-bit range are included, so
  // these two values must still pass.
  PutReal(far, 14, -32768);
  PutReal(far, 20, 32767);
  EXPECT_EQ(Check("zklevel.7", far), "");
  EXPECT_EQ(Check("zkrent.cfg", Settings()), "");
}

// A null reason marks a case where the exact wording is left open, and the loop then only requires
// the message to begin with the file name.
struct Refused {
  const char* what;
  std::string name;
  Bytes bytes;
  const char* reason;  // the whole line
};

// The bytes come by value, so the change is made to a copy. In a level, offset 2 is the X step of
// the formation; in the settings, 3, 9 and 15 are the player offset, bullet offset and frame
// delay.
Bytes With(Bytes bytes, size_t at, Real value) {
  PutReal(bytes, at, value);
  return bytes;
}
Bytes Shorter(Bytes bytes) {
  bytes.pop_back();
  return bytes;
}
// Offset 2 in the settings is the fire key. 9Dh is 1Dh with the top bit set, the code sent on
// release, and so lies above the highest key, 127.
Bytes WithByte(Bytes bytes, size_t at, uint8_t value) {
  bytes[at] = value;
  return bytes;
}

TEST(UploadCheck, FilesTheGameCannotUseAreRefusedWithTheirReason) {
  // Each case should break one rule and pass the checks before it. The 26 bytes of FFh have the
  // right size for one enemy, so only their values can be refused. The offset 14 + 12 * 39 + 6 =
  // 488 is the Y of the 40th enemy, which the message counts from 1. 31 bytes leave 17 after the
  // header, one enemy and 5 bytes over.
  const std::vector<Refused> cases = {
      {"another name", "level1.dat", Level(1),
       "level1.dat is not a level or settings file: they are named zklevel.<number> "
       "(zklevel.1 ... zklevel.65535) or zkrent.cfg"},
      {"a leading zero", "zklevel.01", Level(1), nullptr},
      {"a number beyond 16 bits", "zklevel.65536", Level(1), nullptr},
      {"a partial enemy", "zklevel.2", Bytes(14 + 12 + 5),
       "zklevel.2 has 31 bytes: a level has 14 and 12 more for each enemy"},
      {"a short header", "zklevel.2", Bytes(13), nullptr},
      {"too many enemies", "zklevel.2", Level(MaxCheckedEnemies + 1),
       "zklevel.2 has 1001 enemies: a level takes at most 1000"},
      {"a formation step wider than the screen", "zklevel.3", With(Level(1), 2, 320.5),
       "zklevel.3: Enemy X offset is 320.5; the game takes -320 to 320 (a step of at most a "
       "screen's width a tick)"},
      {"bytes of FFh", "zklevel.3", Bytes(26, 0xFF), nullptr},
      {"an enemy beyond what a coordinate holds", "zklevel.4",
       With(Level(40), 14 + 12 * 39 + 6, 1e10),
       "zklevel.4: enemy 40's Y is 1e+10; the game takes -32768 to 32767 (a position the "
       "screen's coordinates hold)"},
      {"settings of zeros", "zkrent.cfg", Bytes(21),
       "zkrent.cfg: Move left key is 0, which no key sends (the keys are 1 to 127)"},
      {"a break code as a key", "zkrent.cfg", WithByte(Settings(), 2, 0x9D), nullptr},
      {"settings a byte short", "zkrent.cfg", Shorter(Settings()),
       "zkrent.cfg has 20 bytes: a settings file has 21"},
      {"settings a byte long", "zkrent.cfg", WithByte(Bytes(22), 0, 0x4B), nullptr},
      {"a ship's step beyond the screen", "zkrent.cfg", With(Settings(), 3, 1e9), nullptr},
      {"shots that stand still", "zkrent.cfg", With(Settings(), 9, 0),
       "zkrent.cfg: Bullet offset is 0; the game takes 0.01 to 200 (shots that never leave the "
       "screen fill the memory)"},
      {"shots that fly backwards", "zkrent.cfg", With(Settings(), 9, -1), nullptr},
      {"explosions that never finish", "zkrent.cfg", With(Settings(), 15, 0), nullptr},
  };
  for (const Refused& c : cases) {
    std::string got = Check(c.name, c.bytes);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test. A
    // file wrongly taken gives an empty text and fails it too.
    if (c.reason)
      EXPECT_EQ(got, c.reason) << c.what;
    else
      EXPECT_EQ(got.rfind(c.name, 0), 0u) << c.what << ": " << got;
    // The reason has to fit on one line, whichever rule refused the file.
    EXPECT_EQ(got.find('\n'), std::string::npos) << c.what;
  }
}

}  // namespace
