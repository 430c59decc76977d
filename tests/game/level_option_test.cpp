// zkgame --level FILE through the headless host: the file played alone as level 1 and the
// game ending at its congratulations, the player's own levels neither played nor touched,
// the level's folder gone afterwards, and a file that cannot be read said in one line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/lists.h"
#include "headless_run.h"
#include "machine/runtime.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

const Enemy Target{150, 20};     // straight above the ship's start: shot at once
const Enemy Bystander{10, 10};   // out of reach: a level of it is never cleared in time

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string Token(const Dump& dump) {
  std::string status = StatusLine(dump);
  return status.empty() ? CentreText(dump) : status;
}

// Every file of the folder and below, by relative name.
std::map<std::string, std::vector<uint8_t>> Snapshot(const ScratchFolder& folder) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder.Path()))
    if (entry.is_regular_file()) {
      std::string name = fs::relative(entry.path(), folder.Path()).string();
      files[name] = folder.ReadFile(name);
    }
  return files;
}

TEST(LevelOption, PlaysTheFileAloneAndLeavesThePlayersFolder) {
  GameFolder folder;
  folder.WriteLevel(1, {65535, 0, 0, {Bystander}});  // the player's: would never be cleared
  folder.WriteLevel(2, {65535, 0, 0, {Target}});
  fs::create_directories(folder.Path() / "shared");
  fs::create_directories(folder.Path() / "tmp");
  folder.WriteFile("shared/a friends level.lvl", LevelBytes({65535, 0, 0, {Target}}));
  auto before = Snapshot(folder);

  std::vector<std::string> script = {"wait 300", "tap Return", "press Left Ctrl"};
  for (int i = 0; i < 60; ++i) {
    script.push_back("dump " + DumpName("p", i));
    script.push_back("wait 100");
  }
  script.insert(script.end(), {"release Left Ctrl", "tap Space", "wait 300", "tap Escape"});
  int rc = folder.ScratchFolder::Run(ZKGAME_PATH, script, "TMPDIR=tmp timeout 120 ",
                      {"--level", "shared/a friends level.lvl"});
  ASSERT_EQ(rc, 0) << folder.Errors();

  std::vector<std::string> tokens;
  for (int i = 0; i < 60; ++i) {
    std::string token = Token(folder.ReadDump(DumpName("p", i)));
    if (tokens.empty() || tokens.back() != token) tokens.push_back(token);
  }
  EXPECT_EQ(tokens, (std::vector<std::string>{"LEVEL 1", "LIFES:3 LEVEL:1", "CONGRATULATIONS!"}));

  // Everything that was there is as it was; new are only the run's own files.
  auto after = Snapshot(folder);
  for (const auto& [name, bytes] : before) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(after.count(name));
    EXPECT_EQ(after[name], bytes);
  }
  for (const auto& [name, bytes] : after) {
    bool ours = before.count(name) || name == "script.txt" || name == "stdout.txt" ||
                name == "stderr.txt" || name.rfind("p0", 0) == 0;
    EXPECT_TRUE(ours) << name << " was written";
  }
  EXPECT_TRUE(fs::is_empty(folder.Path() / "tmp")) << "the level's folder is left behind";
}

// Refused up front, before any window, in one line naming the player's file, and nothing left
// in the temporary folder: what cannot be read, what is no regular file (a pipe nobody writes
// is not waited for), what is larger than any level, and what the level reader would stop on.
TEST(LevelOption, AFileThatIsNoLevelIsSaidInOneLine) {
  GameFolder folder;
  fs::create_directories(folder.Path() / "a folder");
  fs::create_directories(folder.Path() / "tmp");
  ASSERT_EQ(mkfifo((folder.Path() / "pipe").c_str(), 0644), 0);
  folder.WriteFile("notes.txt", std::vector<uint8_t>{'n', 'o', 't', 'e', 's', '\n'});
  // Sparse: 3 GiB that take no room.
  {
    const int fd = open((folder.Path() / "huge.lvl").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t(3) << 30), 0);
    close(fd);
  }
  folder.WriteFile("crowd.lvl", LevelBytes({65535, 0, 0, std::vector<Enemy>(20000, Bystander)}));
  const std::string cut = "a level has 14 and 12 more for each enemy";
  struct Case {
    const char* file;
    std::string message;
  } cases[] = {
      {"missing.lvl", "zkgame: level missing.lvl: No such file or directory\n"},
      {"a folder", "zkgame: level a folder: it is a folder, not a level file\n"},
      {"pipe", "zkgame: level pipe: it is a pipe, not a level file\n"},
      {"/dev/zero", "zkgame: level /dev/zero: it is a device, not a level file\n"},
      {"huge.lvl", "zkgame: level huge.lvl: it is larger than any level (a level has at most 1024 KB)\n"},
      {"notes.txt", "zkgame: level notes.txt: it has 6 bytes: " + cut +
                        " (it is not a level file, or it is cut short)\n"},
      {"crowd.lvl", "zkgame: level crowd.lvl: it has 20000 enemies, more than the game's memory "
                    "holds (" + std::to_string(kHeapBudget / sizeof(GameObject)) + ")\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(folder.ScratchFolder::Run(ZKGAME_PATH, {"wait 300", "tap Escape"},
                                        "TMPDIR=tmp timeout 120 ", {"--level", c.file}),
              1);
    EXPECT_EQ(folder.Errors(), c.message);
    EXPECT_TRUE(fs::is_empty(folder.Path() / "tmp"));
  }
  // The editor plays no level alone: the option is not its.
  EXPECT_EQ(folder.ScratchFolder::Run(ZKEDIT_PATH, {"tap Escape"}, "timeout 120 ", {"--level", "x"}), 2);
  EXPECT_EQ(folder.Errors().rfind("zkedit: unknown option \"--level\"; try --help\n", 0), 0u)
      << folder.Errors();
}

// The level played alone is never the recording's file, by any name.
TEST(LevelOption, TheRecordingIsNeverTheLevelsFile) {
  GameFolder folder;
  folder.WriteFile("friend.lvl", LevelBytes({65535, 0, 0, {Bystander}}));
  fs::create_symlink("friend.lvl", folder.Path() / "rec.txt");
  for (const char* record : {"friend.lvl", "rec.txt"}) {
    SCOPED_TRACE(record);
    EXPECT_EQ(folder.ScratchFolder::Run(ZKGAME_PATH, {"wait 300", "tap Escape"}, "timeout 120 ",
                                        {"--level", "friend.lvl", "--record", record}),
              2);
    EXPECT_NE(folder.Errors().find("it is the level --level plays"), std::string::npos)
        << folder.Errors();
    EXPECT_EQ(folder.ReadFile("friend.lvl"), LevelBytes({65535, 0, 0, {Bystander}}));
  }
}

// A run killed while it plays a level alone leaves its folder; the next start removes it, and
// leaves alone the folder of a run that is still playing.
TEST(LevelOption, TheNextStartRemovesTheFolderAKilledRunLeft) {
  GameFolder folder;
  fs::create_directories(folder.Path() / "tmp");
  folder.WriteFile("friend.lvl", LevelBytes({65535, 0, 0, {Bystander}}));
  std::ofstream(folder.Path() / "long.txt") << "wait 100000000\n";
  const std::string cd = "cd '" + folder.Path().string() + "' && { ";
  const std::string run = "TMPDIR=tmp '" + std::string(ZKGAME_PATH) +
                          "' --level friend.lvl --headless long.txt > /dev/null 2>&1 & ";
  auto left = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path() / "tmp"))
      names.push_back(entry.path().filename().string());
    return names;
  };
  ASSERT_EQ(std::system((cd + run + "p=$!; sleep 1; kill -KILL $p; wait $p; }").c_str()) >> 8,
            128 + 9);
  const std::vector<std::string> killed = left();
  ASSERT_EQ(killed.size(), 1u);
  EXPECT_EQ(killed[0].rfind("zkgame-level-", 0), 0u) << killed[0];
  // The next start removes it; the start after that leaves the folder of the run still playing.
  ASSERT_EQ(std::system((cd + run + "echo $! > playing.txt; sleep 1; }").c_str()), 0);
  const std::vector<std::string> playingFolder = left();
  ASSERT_EQ(playingFolder.size(), 1u);
  EXPECT_NE(playingFolder, killed);
  EXPECT_EQ(folder.ScratchFolder::Run(ZKGAME_PATH, {"wait 300", "tap Escape"}, "TMPDIR=tmp timeout 120 "), 0)
      << folder.Errors();
  EXPECT_EQ(left(), playingFolder);
  const std::string playing = Text(folder.ReadFile("playing.txt"));
  EXPECT_EQ(std::system(("kill -TERM " + playing).c_str()), 0);
  for (int i = 0; i < 100 && !fs::is_empty(folder.Path() / "tmp"); ++i) usleep(50000);
  EXPECT_TRUE(fs::is_empty(folder.Path() / "tmp"));
}

}  // namespace
}  // namespace gametest
