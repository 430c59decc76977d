// zkgame --level FILE through the headless host: the file played alone as level 1 and the
// game ending at its congratulations, the player's own levels neither played nor touched,
// the level's folder gone afterwards, and a file that cannot be read said in one line.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "headless_run.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

const Enemy Target{150, 20};     // straight above the ship's start: shot at once
const Enemy Bystander{10, 10};   // out of reach: a level of it is never cleared in time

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

TEST(LevelOption, AFileThatCannotBeReadIsSaidInOneLine) {
  GameFolder folder;
  fs::create_directories(folder.Path() / "a folder");
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"missing.lvl", "zkgame: level missing.lvl: No such file or directory\n"},
      {"a folder", "zkgame: level a folder: Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(folder.ScratchFolder::Run(ZKGAME_PATH, {"wait 300", "tap Escape"}, "timeout 120 ", {"--level", c.file}), 1);
    EXPECT_EQ(folder.Errors(), c.message);
  }
  // The editor plays no level alone: the option is not its.
  EXPECT_EQ(folder.ScratchFolder::Run(ZKEDIT_PATH, {"tap Escape"}, "timeout 120 ", {"--level", "x"}), 2);
  EXPECT_EQ(folder.Errors().rfind("zkedit: unknown option \"--level\"; try --help\n", 0), 0u)
      << folder.Errors();
}

}  // namespace
}  // namespace gametest
