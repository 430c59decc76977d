// Settings records and their file forms, the settings file, the start position of the ship
// and the truncation of positions to screen coordinates.
#include <cstring>

#include "core/state.h"
#include "core_fixture.h"
#include "machine/exit.h"
#include "pc/keyboard.h"
#include "pc/timer.h"

using namespace core_test;

namespace {

// These 21 bytes are three key codes and then three six-byte reals. The first byte of a real is
// its exponent, biased by 81h, and the top bit of the last byte is the sign. 7Dh therefore scales
// by 2^-4, and the mantissa of about 1.6 gives 1.6 / 16 = 0.1.
std::vector<uint8_t> DefaultSettingsBytes() {
  return {0x4B, 0x4D, 0x1D,                       // keys
          0x81, 0x00, 0x00, 0x00, 0x00, 0x00,     // PlayerOffset 1.0
          0x81, 0x00, 0x00, 0x00, 0x00, 0x00,     // BulletOffset 1.0
          0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C};    // FrameDelay 0.1
}

class StateTest : public CoreTest {};

TEST_F(StateTest, DefaultsEncodeToTheirTabledBytes) {
  uint8_t game[GameSettingsSize];
  EncodeGameSettings(DefaultGameSettings(), game);
  EXPECT_EQ(std::vector<uint8_t>(game, game + GameSettingsSize), DefaultSettingsBytes());

  uint8_t level[LevelSettingsSize];
  EncodeLevelSettings(DefaultLevelSettings(), level);
  const std::vector<uint8_t> expected = {0x20, 0x03,  // 800
                                         0x80, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C,   // 0.8
                                         0x79, 0x71, 0x3D, 0x0A, 0xD7, 0x23};  // 0.005
  EXPECT_EQ(std::vector<uint8_t>(level, level + LevelSettingsSize), expected);
}

// The bytes are deliberately uneven, with odd mantissas and set sign bits, so a bit lost in either
// direction shows up. The last real of the game record, for example, is -319: 256 * (1 + 31/128 +
// 1/256) with the sign bit set in 9Fh.
TEST_F(StateTest, FileFormsSurviveDecodeAndEncodeUnchanged) {
  std::vector<uint8_t> game = {0x10, 0xFF, 0x80, 0x83, 1, 2, 3, 4, 0x20, 0x7D, 9, 8, 7, 6, 0xCC,
                               0x89, 0x00, 0x00, 0x00, 0x80, 0x9F};
  uint8_t back[GameSettingsSize];
  EncodeGameSettings(DecodeGameSettings(game.data()), back);
  EXPECT_EQ(std::vector<uint8_t>(back, back + GameSettingsSize), game);

  std::vector<uint8_t> level = {0xFF, 0xFF, 0x87, 0, 0, 0, 0, 0x46, 0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0xCC};
  uint8_t levelBack[LevelSettingsSize];
  LevelSettingsRecord decoded = DecodeLevelSettings(level.data());
  EXPECT_EQ(decoded.RandomShoot, 65535);
  // 87h scales by 2^6 and 46h is 70/128, so the value is 64 + 35 = 99 exactly and can be compared
  // without a tolerance.
  EXPECT_EQ(decoded.EnemyXOffset, 99.0);
  EncodeLevelSettings(decoded, levelBack);
  EXPECT_EQ(std::vector<uint8_t>(levelBack, levelBack + LevelSettingsSize), level);
}

TEST_F(StateTest, ExponentZeroReadsAsZero) {
  std::vector<uint8_t> game = DefaultSettingsBytes();
  // The length is given as 6 because the literal starts with a zero byte, which would end a string
  // copy at once. The mantissa and sign bits stay nonzero to show that a zero exponent alone makes
  // the value 0.
  std::memcpy(&game[3], "\x00\x12\x34\x56\x78\x9A", 6);
  EXPECT_EQ(DecodeGameSettings(game.data()).PlayerOffset, 0.0);
}

TEST_F(StateTest, MissingSettingsFileKeepsTheDefaults) {
  // 2 is the DOS code for a file not found. It comes back as a result and does not end the
  // program, unlike the short file further down.
  EXPECT_EQ(LoadSettings(), 2);
  EXPECT_EQ(MoveLeftKey, 0x4B);
  EXPECT_EQ(MoveRightKey, 0x4D);
  EXPECT_EQ(FireKey, 0x1D);
  EXPECT_EQ(PlayerOffset, 1.0);
  EXPECT_EQ(BulletOffset, 1.0);
  // 0.1 has no exact binary form, and the six-byte real rounds it at 40 bits, hence the tolerance.
  // 1.0 is exact.
  EXPECT_NEAR(FrameDelay, 0.1, 1e-11);
}

TEST_F(StateTest, SettingsFileOfTheRecordSizeOrLongerReplacesEverySetting) {
  // The file is 21 bytes long in the first pass and 28 in the second, where the seven bytes of EEh
  // must be ignored.
  for (size_t extra : {0u, 7u}) {
    std::vector<uint8_t> bytes = {0x1E, 0x20, 0x39};
    AppendReal(bytes, 2.5);
    AppendReal(bytes, 3.0);
    AppendReal(bytes, 1.0);
    bytes.resize(bytes.size() + extra, 0xEE);
    WriteFile("zkrent.cfg", bytes);
    // Without this reset the second pass could succeed on values left over from the first.
    GameSettings = DefaultGameSettings();
    EXPECT_EQ(LoadSettings(), 0) << extra;
    EXPECT_EQ(MoveLeftKey, 0x1E);
    EXPECT_EQ(MoveRightKey, 0x20);
    EXPECT_EQ(FireKey, 0x39);
    EXPECT_EQ(PlayerOffset, 2.5);
    EXPECT_EQ(BulletOffset, 3.0);
    EXPECT_EQ(FrameDelay, 1.0);
  }
}

TEST_F(StateTest, SettingsFileOneByteShortIsRunTimeError100) {
  std::vector<uint8_t> bytes = DefaultSettingsBytes();
  bytes.pop_back();
  WriteFile("zkrent.cfg", bytes);
  // 20 bytes open normally but cannot fill the record, so the read fails with 100, the Pascal disk
  // read error, and ends the program.
  EXPECT_EQ(Run([] { LoadSettings(); }), 100);
}

TEST_F(StateTest, ReadOnlySettingsFileIsNotOpenedAndKeepsTheDefaults) {
  std::vector<uint8_t> bytes = DefaultSettingsBytes();
  // The key differs from the default 4Bh, so the last check can tell a file that was skipped from
  // one that was read.
  bytes[0] = 0x10;
  WriteFile("zkrent.cfg", bytes);
  // Only the owner's write permission goes. The file stays as readable as before, so the result 5,
  // access denied, comes from the missing write permission.
  std::filesystem::permissions("zkrent.cfg", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  EXPECT_EQ(LoadSettings(), 5);
  EXPECT_EQ(MoveLeftKey, 0x4B);
}

// These two are never meant to do anything. They only give the vectors distinct addresses that can
// be recognised after InitGame has saved them.
void SetUpKeyboard() {}
void SetUpTick() {}

TEST_F(StateTest, InitGameSavesTheVectorsReadsTheSettingsAndRaisesTheTimer) {
  std::vector<uint8_t> bytes = DefaultSettingsBytes();
  bytes[2] = 0x39;  // Space fires
  WriteFile("zkrent.cfg", bytes);
  pc::SetVector(0x09, SetUpKeyboard);
  pc::SetVector(0x1C, SetUpTick);
  // Both records are zeroed so that the values checked below must come from InitGame: 39h from the
  // file, and 800, 0.8 and 0.005 from the level defaults.
  GameSettings = GameSettingsRecord{};
  LevelSettings = LevelSettingsRecord{};
  InitGame();
  EXPECT_EQ(SavedKeyboardVector, SetUpKeyboard);
  EXPECT_EQ(SavedTickVector, SetUpTick);
  EXPECT_EQ(ExitProc, ExitHandler);
  EXPECT_EQ(FireKey, 0x39);
  EXPECT_EQ(MoveLeftKey, 0x4B);
  EXPECT_EQ(RandomShoot, 800);
  EXPECT_NEAR(EnemyXOffset, 0.8, 1e-11);
  EXPECT_NEAR(EnemyYOffset, 0.005, 1e-11);
  EXPECT_EQ(pc::TimerDivisor(), 9395u);  // 1193180 div 127
  EXPECT_EQ(pc::g_keyboard.DelayCode, 0);
  EXPECT_EQ(pc::g_keyboard.RateCode, 0);
  // ExitProc is global, so the handler would otherwise stay installed after this test.
  ExitProc = nullptr;
}

TEST_F(StateTest, ShipStartsCentredOnTheBottomRows) {
  // A shot is put in the list first, so the check for an empty list proves that ResetPlayer clears
  // it.
  CreateObject(1, 2, PlayerBullets);
  ResetPlayer();
  EXPECT_EQ(PlayerX, 149.0);  // (319 - 20) shr 1
  EXPECT_EQ(PlayerY, 183.0);  // 199 - 16
  EXPECT_EQ(PlayerBullets, nullptr);

  // 319 - 21 = 298, and half of that is exactly 149, while width 20 gives 299 and loses its half
  // in the shift. Both widths therefore start in the same column.
  PlayerSprite.Width = 21;  // odd spare width: the spare pixel is on the right
  ResetPlayer();
  EXPECT_EQ(PlayerX, 149.0);
}

TEST_F(StateTest, ResetFormationStartsRightAndDown) {
  EnemyDirX = -1;
  EnemyDirY = -1;
  AddEnemy(10, 10);
  ResetFormation();
  EXPECT_EQ(Enemies, nullptr);
  EXPECT_EQ(EnemyBullets, nullptr);
  EXPECT_EQ(EnemyDirX, 1);
  EXPECT_EQ(EnemyDirY, 1);
}

TEST_F(StateTest, ScreenCoordinatesTruncateTowardZero) {
  struct Case {
    Real value;
    // The value is first cut to a whole number, then only its low 16 bits are kept: 65541 - 65536
    // = 5, and 40000 - 65536 = -25536. Rounding down would turn -0.7 into -1 instead of 0.
    int16_t coord;
  } cases[] = {{-0.7, 0}, {-0.5, 0}, {12.9, 12}, {-3.5, -3}, {65536.0 + 5, 5}, {40000.0, -25536}};
  for (const Case& c : cases) EXPECT_EQ(ScreenCoord(c.value), c.coord) << c.value;
}

TEST_F(StateTest, PositionBeyond32BitsIsRunTimeError207) {
  // 3e10 is above 2147483647, so the cut to 32 bits itself fails. 40000 and 65541 in the test
  // above pass that step and merely wrap.
  EXPECT_EQ(Run([] { ScreenCoord(3e10); }), 207);
}

}  // namespace
