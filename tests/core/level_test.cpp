// Level files: the header and the enemy records, the run-time errors of short files, a
// missing file that changes nothing, and the vectors put back around the disk access.
#include "core/level.h"
#include "core_fixture.h"
#include "formats/level_file.h"
#include "pc/dos.h"

using namespace core_test;

namespace {

class LevelTest : public CoreTest {};

// Two handlers that do nothing, told apart by address, so a test can see which one a vector holds.
void MarkerHandler() {}
void OtherHandler() {}

TEST_F(LevelTest, FileNameHasNoPadding) {
  EXPECT_EQ(LevelFileName(1), "zklevel.1");
  EXPECT_EQ(LevelFileName(10), "zklevel.10");
  EXPECT_EQ(LevelFileName(65535), "zklevel.65535");
}

TEST_F(LevelTest, HeaderAloneGivesALevelWithoutEnemies) {
  WriteFile("zklevel.1", LevelBytes(5, 2.0, 0.5, {}));
  EXPECT_EQ(LoadLevel(1, true), 0);
  EXPECT_EQ(Enemies, nullptr);
  EXPECT_EQ(RandomShoot, 5);
  // 2.0 and 0.5 have exact binary forms and survive the six-byte real unchanged, so comparing for
  // equality is sound; 0.8 would come back rounded.
  EXPECT_EQ(EnemyXOffset, 2.0);
  EXPECT_EQ(EnemyYOffset, 0.5);
}

// Each record is linked in front of the ones before it: 10, 30, 50.5 in the file becomes 50.5, 30,
// 10 from the head.
TEST_F(LevelTest, ThreeRecordsGiveThreeEnemiesWithTheLastOneAtTheHead) {
  WriteFile("zklevel.10", LevelBytes(800, 0.8, 0.005, {{10, 20}, {30, 40}, {50.5, 60.25}}));
  EXPECT_EQ(LoadLevel(10, true), 0);
  ASSERT_EQ(Count(Enemies), 3);
  EXPECT_EQ(Enemies->X, 50.5);
  EXPECT_EQ(Enemies->Y, 60.25);
  EXPECT_EQ(Enemies->Next->Next->X, 10.0);
  EXPECT_EQ(Enemies->Next->Next->Prev, Enemies->Next);
}

TEST_F(LevelTest, LoadingReplacesEveryNodeAndResetsTheLevel) {
  // Taken before any node exists. At the end the one loaded enemy has to be cleared as well before
  // the two figures can match.
  const uint32_t start = MemAvail();
  for (int i = 0; i < 4; ++i) {
    CreateObject(i, i, PlayerBullets);
    CreateObject(i, i, EnemyBullets);
    AddEnemy(i, i);
    CreateExplosion(i, i);
  }
  // Position and directions are moved off their start values, or the checks for the reset would
  // pass without one.
  PlayerX = 3;
  PlayerY = 4;
  EnemyDirX = -1;
  EnemyDirY = -1;
  WriteFile("zklevel.2", LevelBytes(800, 0.8, 0.005, {{10, 20}}));
  EXPECT_EQ(LoadLevel(2, true), 0);
  EXPECT_EQ(Count(Enemies), 1);
  EXPECT_EQ(PlayerBullets, nullptr);
  EXPECT_EQ(EnemyBullets, nullptr);
  EXPECT_EQ(Explosions, nullptr);
  EXPECT_EQ(PlayerX, 149.0);
  EXPECT_EQ(PlayerY, 183.0);
  EXPECT_EQ(EnemyDirX, 1);
  EXPECT_EQ(EnemyDirY, 1);
  ClearEnemyLists();
  EXPECT_EQ(MemAvail(), start) << "nothing leaks";
}

TEST_F(LevelTest, WithoutReadingSettingsTheHeaderIsSkipped) {
  // The header's 7 and 9.0 differ from the values set below, so reading it by mistake would show.
  // X = 1.0 proves that the records are still read from behind the header.
  WriteFile("zklevel.3", LevelBytes(7, 9.0, 9.0, {{1, 2}}));
  RandomShoot = 800;
  EnemyXOffset = 0.8;
  EXPECT_EQ(LoadLevel(3, false), 0);
  EXPECT_EQ(RandomShoot, 800);
  EXPECT_EQ(EnemyXOffset, 0.8);
  ASSERT_EQ(Count(Enemies), 1);
  EXPECT_EQ(Enemies->X, 1.0);
}

TEST_F(LevelTest, ShortFileWithoutReadingSettingsIsEmpty) {
  // Three bytes end inside the header, yet skipping past the end is no error here: the load
  // reports 0 and finds no record.
  WriteFile("zklevel.4", {1, 2, 3});
  EXPECT_EQ(LoadLevel(4, false), 0);
  EXPECT_EQ(Enemies, nullptr);
}

TEST_F(LevelTest, ShortOrPartialFilesAreRunTimeError100) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool readSettings;
  } cases[] = {
      {"header of 13 bytes", std::vector<uint8_t>(13, 0), true},
      {"partial record", {}, true},
      {"partial record, header skipped", {}, false},
  };
  cases[1].bytes = LevelBytes(800, 0.8, 0.005, {{1, 1}, {2, 2}, {3, 3}});
  // A record is two reals of six bytes, 12 in all, so five more bytes leave a fragment after three
  // whole records.
  cases[1].bytes.resize(cases[1].bytes.size() + 5, 0x81);
  cases[2].bytes = cases[1].bytes;
  for (const Case& c : cases) {
    WriteFile("zklevel.5", c.bytes);
    // Run takes a plain function pointer, so the lambda may not capture; a static can be used
    // without that. It is assigned separately because an initialiser would run only for the first
    // row.
    static bool readSettings;
    readSettings = c.readSettings;
    EXPECT_EQ(Run([] { LoadLevel(5, readSettings); }), 100) << c.name;
  }
}

// The level codec's view of a size (what the upload check and the pages go by) is the
// reader's, for every size from shorter than the header to a fourth record cut after each of
// its 1 to 11 bytes, with and without the header read: the reader ends with run-time error
// 100 exactly when the codec says the size is unreadable, links each whole record as the
// codec decodes it (and the cut one's node before it stops), and takes the header the codec
// reads or leaves the settings alone.
TEST_F(LevelTest, TheReaderReadsEverySizeAsTheCodecDoes) {
  const std::vector<uint8_t> file =
      LevelBytes(321, 0.75, -2.5, {{10, 20}, {30.5, 40.25}, {-1, 199}, {300, 7}});
  for (bool readSettings : {true, false}) {
    for (size_t size = 0; size < file.size(); ++size) {
      SCOPED_TRACE(testing::Message() << size << " bytes, settings read: " << readSettings);
      // Each run a program of its own: what an ended one left open or allocated goes with it.
      pc::ResetDosFiles();
      ResetHeap();
      ForgetGameState();
      const std::vector<uint8_t> bytes(file.begin(), file.begin() + std::ptrdiff_t(size));
      WriteFile("zklevel.6", bytes);
      const LevelShape shape = ShapeOfLevel(size);
      static bool settings;
      settings = readSettings;
      const int code = Run([] { LoadLevel(6, settings); });
      if (size < LevelSettingsSize) {  // the header cannot be read; skipped, the file is empty
        EXPECT_EQ(code, readSettings ? 100 : 0);
        EXPECT_EQ(Enemies, nullptr);
        continue;
      }
      EXPECT_EQ(code, shape.Readable() ? 0 : 100);
      const std::optional<LevelFile> whole =
          DecodeLevel(file.data(), LevelFileSize(shape.Enemies));
      ASSERT_TRUE(whole);
      std::vector<EnemyStart> linked;
      for (GameObject* e = Enemies; e != nullptr; e = e->Next)
        linked.insert(linked.begin(), {e->X, e->Y});
      ASSERT_EQ(linked.size(), shape.Enemies + shape.Partial);
      linked.resize(shape.Enemies);
      EXPECT_EQ(linked, whole->Enemies);
      EXPECT_EQ(RandomShoot, readSettings ? whole->Settings.RandomShoot : 65535);
      EXPECT_EQ(EnemyYOffset, readSettings ? whole->Settings.EnemyYOffset : 0);
    }
  }
}

// A heap that runs out stops the reading at the record whose node does not fit, with run-time
// error 203, the nodes before it linked.
TEST_F(LevelTest, AHeapThatRunsOutStopsAtTheRecordWhoseNodeDoesNotFit) {
  WriteFile("zklevel.7", LevelBytes(800, 0.8, 0.005, {{1, 1}, {2, 2}, {3, 3}}));
  for (uint32_t room : {0u, 1u, 2u}) {
    SCOPED_TRACE(room);
    pc::ResetDosFiles();
    ResetHeap();
    ForgetGameState();
    GetMem(MaxAvail() - room * uint32_t(sizeof(GameObject)));
    EXPECT_EQ(Run([] { LoadLevel(7, true); }), 203);
    EXPECT_EQ(Count(Enemies), int(room));
  }
}

TEST_F(LevelTest, MissingFileReturns2AndChangesNothing) {
  AddEnemy(7, 8);
  CreateObject(1, 1, PlayerBullets);
  CreateExplosion(2, 2);
  PlayerX = 11;
  RandomShoot = 3;
  // Installed and saved handlers are crossed between the two vectors, so a mix-up of either kind
  // fails the checks at the end.
  pc::SetVector(0x09, MarkerHandler);
  pc::SetVector(0x1C, OtherHandler);
  SavedKeyboardVector = OtherHandler;
  SavedTickVector = MarkerHandler;
  // 2 is the DOS code for a file not found. The lists, the ship and the settings may be touched
  // only after the file has opened, or a failed load would wreck the running level.
  EXPECT_EQ(LoadLevel(9, true), 2);
  EXPECT_EQ(Count(Enemies), 1);
  EXPECT_EQ(Enemies->X, 7.0);
  EXPECT_EQ(Count(PlayerBullets), 1);
  EXPECT_EQ(Count(Explosions), 1);
  EXPECT_EQ(PlayerX, 11.0);
  EXPECT_EQ(RandomShoot, 3);
  EXPECT_EQ(pc::GetVector(0x09), MarkerHandler);
  EXPECT_EQ(pc::GetVector(0x1C), OtherHandler);
}

TEST_F(LevelTest, ReadOnlyLevelFileIsNotOpened) {
  WriteFile("zklevel.6", LevelBytes(800, 0.8, 0.005, {{1, 1}}));
  std::filesystem::permissions("zklevel.6", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  // 5 is the DOS code for access denied: a file that can be read but not written is refused,
  // before any enemy is made.
  EXPECT_EQ(LoadLevel(6, true), 5);
  EXPECT_EQ(Enemies, nullptr);
}

TEST_F(LevelTest, VectorsInstalledWhenCalledArePutBack) {
  WriteFile("zklevel.1", LevelBytes(800, 0.8, 0.005, {}));
  pc::SetVector(0x09, MarkerHandler);
  pc::SetVector(0x1C, MarkerHandler);
  // The saved vectors differ from the installed ones, so a load that left the saved handlers in
  // place would be caught.
  SavedKeyboardVector = OtherHandler;
  SavedTickVector = OtherHandler;
  EXPECT_EQ(LoadLevel(1, true), 0);
  EXPECT_EQ(pc::GetVector(0x09), MarkerHandler);
  EXPECT_EQ(pc::GetVector(0x1C), MarkerHandler);
}

}  // namespace
