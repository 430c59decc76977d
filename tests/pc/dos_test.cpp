// The DOS files device: handles and their positions, the result codes a program sees for
// names it may not reach or files it may not write, and the limit on open handles.
#include "pc/dos.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "../support/scratch_folder.h"

namespace {

using testsupport::MakeFile;

// Opens `name` expecting the result `open`; when it opens, checks that it reads `content`
// and hands back the handle (else -1).
int OpenAndRead(const char* name, uint16_t open, const char* content) {
  int h = -1;
  EXPECT_EQ(pc::DosOpen(name, h), open);
  if (open != 0 || h < 0) return -1;
  char buffer[16] = {};
  uint16_t done = 0;
  EXPECT_EQ(pc::DosRead(h, buffer, sizeof buffer, done), 0);
  EXPECT_EQ(std::string(buffer, done), content);
  return h;
}

class DosFiles : public testing::Test {
 protected:
  void SetUp() override {
    pc::ResetDosFiles();
  }
  void TearDown() override {
    pc::ResetDosFiles();
    pc::SetDosFolders("");
    pc::SetDosOverlay("", "");
    EXPECT_TRUE(folder_.Leave());
  }
  testsupport::ScratchFolder folder_{"zk_dos", testsupport::ScratchFolder::Enter::Yes};
};

TEST_F(DosFiles, HandlesReadWriteSeekAndSize) {
  int h = -1;
  ASSERT_EQ(pc::DosCreate("zklevel.1", h), pc::kDosOk);
  EXPECT_GE(h, 5);  // below 5 are the standard devices
  uint16_t done = 0;
  EXPECT_EQ(pc::DosWrite(h, "0123456789", 10, done), pc::kDosOk);
  EXPECT_EQ(done, 10);
  uint32_t size = 0, at = 0;
  EXPECT_EQ(pc::DosFileSize(h, size), pc::kDosOk);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(pc::DosSeek(h, 4), pc::kDosOk);
  char buffer[16] = {};
  EXPECT_EQ(pc::DosRead(h, buffer, 16, done), pc::kDosOk);
  EXPECT_EQ(done, 6);  // the end of the file gives a short count, not an error
  EXPECT_EQ(std::string(buffer, 6), "456789");
  EXPECT_EQ(pc::DosTell(h, at), pc::kDosOk);
  EXPECT_EQ(at, 10u);
  EXPECT_EQ(pc::DosClose(h), pc::kDosOk);
  EXPECT_EQ(pc::DosClose(h), pc::kDosInvalidHandle);
  EXPECT_EQ(pc::DosRead(h, buffer, 1, done), pc::kDosInvalidHandle);

  ASSERT_EQ(pc::DosOpen("zklevel.1", h), pc::kDosOk);
  EXPECT_EQ(pc::DosFileSize(h, size), pc::kDosOk);
  EXPECT_EQ(size, 10u);  // opening keeps the content
  pc::DosClose(h);
}

TEST_F(DosFiles, ResultCodesForNamesAndPermissions) {
  MakeFile("readonly", "keep", 0444);
  MakeFile("writable", "data", 0600);
  mkdir("folder", 0755);
  struct Case {
    const char* name;
    uint16_t open, create;
  } cases[] = {
      {"missing", 2, 0},       {"", 2, 2},
      {"folder/x", 3, 3},      {"../x", 3, 3},        {"a\\b", 3, 3}, {"A:X", 3, 3},
      {"readonly", 5, 5},      {"folder", 5, 5},      {"..", 5, 5},   {"writable", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int h = -1;
    EXPECT_EQ(pc::DosOpen(c.name, h), c.open);
    if (c.open == 0) pc::DosClose(h);
    EXPECT_EQ(h >= 0, c.open == 0);
    EXPECT_EQ(pc::DosCreate(c.name, h), c.create);
    if (c.create == 0) pc::DosClose(h);
  }
  std::ifstream in("readonly");
  std::string content;
  in >> content;
  EXPECT_EQ(content, "keep");  // a refused create truncates nothing
  EXPECT_EQ(access("../x", F_OK), -1);
  EXPECT_EQ(pc::DosOpenFileCount(), 0);
}

TEST_F(DosFiles, TooManyOpenFilesAndReset) {
  MakeFile("one", "1");
  int h = -1;
  for (int i = 0; i < pc::kDosMaxOpenFiles; ++i) ASSERT_EQ(pc::DosOpen("one", h), 0) << i;
  EXPECT_EQ(pc::DosOpen("one", h), pc::kDosTooManyOpenFiles);
  EXPECT_EQ(pc::DosCreate("two", h), pc::kDosTooManyOpenFiles);
  EXPECT_EQ(pc::DosOpenFileCount(), pc::kDosMaxOpenFiles);
  pc::ResetDosFiles();
  EXPECT_EQ(pc::DosOpenFileCount(), 0);
  EXPECT_EQ(pc::DosOpen("one", h), 0);
}

// The player's folder over the installed one: reads fall through, writes land on top, and the
// installed files are never changed, whatever their mode bits say.
TEST_F(DosFiles, PlayersFolderOverInstalledOne) {
  mkdir("player", 0755);
  mkdir("installed", 0755);
  MakeFile("installed/zklevel.1", "shipped1", 0644);  // writable bits, still never written
  MakeFile("installed/zklevel.2", "shipped2", 0444);
  MakeFile("installed/zklevel.3", "shipped3", 0444);
  MakeFile("player/zklevel.3", "mine3", 0644);
  MakeFile("player/zklevel.4", "locked", 0444);  // made read-only by the player
  pc::SetDosFolders("player", "installed");
  EXPECT_EQ(pc::DosReadPath("zklevel.1"), "installed/zklevel.1");
  EXPECT_EQ(pc::DosReadPath("zklevel.3"), "player/zklevel.3");
  EXPECT_EQ(pc::DosReadPath("missing"), "installed/missing");
  EXPECT_EQ(pc::DosWritePath("zklevel.1"), "player/zklevel.1");

  struct Case {
    const char* name;
    uint16_t open;
    const char* content;  // what the open handle reads
    uint16_t write;       // a write through that handle
  } cases[] = {
      {"zklevel.1", 0, "shipped1", pc::kDosWriteProtected},
      {"zklevel.2", 0, "shipped2", pc::kDosWriteProtected},
      {"zklevel.3", 0, "mine3", 0},
      {"zklevel.4", pc::kDosAccessDenied, "", 0},
      {"missing", pc::kDosFileNotFound, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int h = OpenAndRead(c.name, c.open, c.content);
    if (h < 0) continue;
    uint16_t done = 0;
    EXPECT_EQ(pc::DosWrite(h, "x", 1, done), c.write);
    EXPECT_EQ(done, c.write ? 0 : 1);
    pc::DosClose(h);
  }
  EXPECT_EQ(testsupport::FileContent("installed/zklevel.1"), "shipped1");

  // Saving over a shipped file writes the player's copy; removing it brings the shipped one back.
  int h = -1;
  ASSERT_EQ(pc::DosCreate("zklevel.1", h), 0);
  uint16_t done = 0;
  EXPECT_EQ(pc::DosWrite(h, "new", 3, done), 0);
  pc::DosClose(h);
  EXPECT_EQ(pc::DosCreate("zklevel.4", h), pc::kDosAccessDenied);
  EXPECT_EQ(testsupport::FileContent("player/zklevel.1"), "new");
  EXPECT_EQ(testsupport::FileContent("player/zklevel.4"), "locked");
  EXPECT_EQ(testsupport::FileContent("installed/zklevel.1"), "shipped1");
  EXPECT_EQ(pc::DosReadPath("zklevel.1"), "player/zklevel.1");
  unlink("player/zklevel.1");
  EXPECT_EQ(pc::DosReadPath("zklevel.1"), "installed/zklevel.1");

  // One folder given by the host: reads and writes both there.
  pc::SetDosFolders("player");
  EXPECT_EQ(pc::DosReadPath("zklevel.1"), "player/zklevel.1");
  EXPECT_EQ(pc::DosOpen("zklevel.1", h), pc::kDosFileNotFound);
  EXPECT_EQ(pc::DosOpen("zklevel.3", h), 0);
  pc::DosClose(h);
}

// A level played on its own: the overlay's levels hide every level beneath it, the rest of
// the folder (pictures, settings) is the player's and the installed one as before.
TEST_F(DosFiles, OverlayHidesTheLevelsBeneathIt) {
  mkdir("player", 0755);
  mkdir("installed", 0755);
  mkdir("overlay", 0755);
  MakeFile("installed/zklevel.1", "shipped1", 0444);
  MakeFile("installed/zklevel.2", "shipped2", 0444);
  MakeFile("installed/font.pcx", "font", 0444);
  MakeFile("player/zklevel.1", "mine1", 0644);
  MakeFile("player/zkrent.cfg", "keys", 0644);
  MakeFile("overlay/zklevel.1", "shared", 0644);
  pc::SetDosFolders("player", "installed");
  pc::SetDosOverlay("overlay", "zklevel.");

  struct Case {
    const char* name;
    uint16_t open;
    const char* content;
  } cases[] = {
      {"zklevel.1", 0, "shared"},
      {"zklevel.2", pc::kDosFileNotFound, ""},  // no further levels
      {"zkrent.cfg", 0, "keys"},
      {"font.pcx", 0, "font"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int h = OpenAndRead(c.name, c.open, c.content);
    if (h >= 0) pc::DosClose(h);
  }
  // A level written lands in the overlay; the settings still go to the player's folder.
  EXPECT_EQ(pc::DosWritePath("zklevel.2"), "overlay/zklevel.2");
  EXPECT_EQ(pc::DosWritePath("zkrent.cfg"), "player/zkrent.cfg");
  int h = -1;
  ASSERT_EQ(pc::DosCreate("zklevel.1", h), 0);
  uint16_t done = 0;
  EXPECT_EQ(pc::DosWrite(h, "x", 1, done), 0);
  pc::DosClose(h);
  EXPECT_EQ(testsupport::FileContent("player/zklevel.1"), "mine1");
  EXPECT_EQ(testsupport::FileContent("overlay/zklevel.1"), "x");

  pc::SetDosOverlay("", "");
  EXPECT_EQ(pc::DosReadPath("zklevel.1"), "player/zklevel.1");
  EXPECT_EQ(pc::DosReadPath("zklevel.2"), "installed/zklevel.2");
}

}  // namespace
