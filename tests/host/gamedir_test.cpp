// The game folder lookup: --gamedir's checks, the current folder with the game's pictures, and
// where the player's folder is for each setting of the environment.
#include "host/gamedir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "host/host_error.h"
#include "host/live_input.h"
#include "host/recorder.h"
#include "host/script_player.h"
#include "../support/scratch_folder.h"

namespace {

// The files that make a folder a game folder, as a program names them.
const char* const kMarks[] = {"menu.pcx", "font.pcx", nullptr};

// Sets (or, with nullopt, clears) an environment variable for the scope.
class Env {
 public:
  Env(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~Env() {
    if (saved_)
      setenv(name_, saved_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(GameFolder, PlayersFolderFromTheEnvironment) {
  struct Case {
    std::optional<std::string> xdg, home;
    std::string folder;
  } cases[] = {
      {"/data", "/home/p", "/data/zarvo-krenith"},
      {std::nullopt, "/home/p", "/home/p/.local/share/zarvo-krenith"},
      {"", "/home/p", "/home/p/.local/share/zarvo-krenith"},
      {"relative/data", "/home/p", "/home/p/.local/share/zarvo-krenith"},  // ignored, as XDG says
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg.value_or("(unset)"));
    Env xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
    EXPECT_EQ(host::PlayerFolder(), c.folder);
  }
}

TEST(GameFolder, GivenFolderAndCurrentFolder) {
  testsupport::ScratchFolder folder("zk_gamedir", testsupport::ScratchFolder::Enter::Yes);
  mkdir("given", 0755);
  mkdir("empty", 0755);
  testsupport::MakeFile("given/menu.pcx", "picture");
  testsupport::MakeFile("plain", "x");
  host::GameFolders given = host::FindGameFolders("given", true, kMarks);
  EXPECT_EQ(given.Player, "given");
  EXPECT_EQ(given.Installed, "");
  EXPECT_EQ(host::DescribeGameFolders(given), "Game folder: given\n");

  struct Bad {
    const char* dir;
    const char* message;
  } bad[] = {
      {"missing", "game folder missing: No such file or directory"},
      {"plain", "game folder plain: Not a directory"},
      // Used alone, a folder without the pictures could not even start the program.
      {"empty", "game folder empty holds none of the game's pictures (such as menu.pcx); "
                "--gamedir names the folder that has them"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.dir);
    try {
      host::FindGameFolders(b.dir, true, kMarks);
      ADD_FAILURE() << "no error";
    } catch (const host::HostError& e) {
      EXPECT_EQ(e.Message, b.message);
    }
  }

  // The test program has no installed data beside it: the current folder, with or without
  // pictures, and no player's folder is made.
  Env xdg("XDG_DATA_HOME", (folder.Path() / "xdg").string());
  EXPECT_EQ(host::FindGameFolders(nullptr, true, kMarks).Player, "");
  testsupport::MakeFile("menu.pcx", "picture");
  host::GameFolders current = host::FindGameFolders(nullptr, true, kMarks);
  EXPECT_EQ(current.Player, "");
  EXPECT_EQ(current.Installed, "");
  EXPECT_EQ(host::DescribeGameFolders(current), "Game folder: the current folder\n");
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "xdg"));
}

}  // namespace
