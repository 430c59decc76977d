// An installed editor (bin/zkedit beside share/zarvo-krenith) never writes its installed data
// folder, also as root: not through links in the player's folder (to a file there or to a
// name not there yet), not when started inside that folder, and not with a player's folder
// that lies inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "edit_run.h"

namespace edittest {
namespace {

namespace fs = std::filesystem;

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Every file under a folder with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    out[fs::relative(entry.path(), folder).string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(bin_);
    fs::copy_file(ZKEDIT_PATH, bin_ / "zkedit");
    fs::create_directories(data_);
    for (const auto& entry : fs::directory_iterator(folder_.Path()))
      if (entry.path().extension() == ".pcx") fs::copy_file(entry.path(), data_ / entry.path().filename());
    Level level;
    level.Enemies = {{40, 20}};
    folder_.WriteLevel(1, level);
    fs::rename(folder_.Path() / "zklevel.1", data_ / "zklevel.1");
    fs::create_directories(player_);
    before_ = Contents(data_);
  }
  // Runs the installed editor in `where` with HOME in the scratch folder; its status.
  int Run(const fs::path& where, const Lines& script, const std::string& env = "") {
    {
      std::ofstream out(folder_.Path() / "s.script");
      for (const std::string& line : script) out << line << '\n';
    }
    const std::string command = "cd '" + where.string() + "' && HOME='" + home_.string() +
                                "' XDG_DATA_HOME=" + env + " '" + (bin_ / "zkedit").string() +
                                "' --headless '" + (folder_.Path() / "s.script").string() +
                                "' > '" + (folder_.Path() / "out.txt").string() + "' 2> '" +
                                (folder_.Path() / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Errors() const { return Text(folder_.ReadFile("err.txt")); }

  EditFolder folder_;  // the fixture pictures; the prefix and the home folder inside
  fs::path bin_ = folder_.Path() / "prefix/bin";
  fs::path data_ = folder_.Path() / "prefix/share/zarvo-krenith";
  fs::path home_ = folder_.Path() / "home";
  fs::path player_ = home_ / ".local/share/zarvo-krenith";
  std::map<std::string, std::string> before_;
};

TEST_F(Installed, LinksIntoTheInstalledFolderWriteNothingThere) {
  fs::create_symlink(data_ / "zklevel.1", player_ / "zklevel.1");
  fs::create_symlink(data_ / "zklevel.2", player_ / "zklevel.2");  // nothing there yet
  fs::create_symlink(data_ / "zkrent.cfg", player_ / "zkrent.cfg");
  // The installed level opened, changed, saved as 1 (over the link) and as 2 (a dangling
  // link); the changed settings saved at quit.
  const Lines script =
      Script({OpenNumber("1"), Taps({"Insert"}), SaveAs("1"), Taps({"Y"}), {"wait 100", "screen s1.txt"},
              Taps({"Space"}), SaveAs("2"), {"wait 100", "screen s2.txt"}, Taps({"Space"}),
              Taps({"F3", "A", "Escape", "Escape", "Return", "Return", "Return"}),
              Taps({"Escape", "N", "Y"}), {"wait 200", "dump s4.bin"}, Taps({"Space"})});
  EXPECT_EQ(Run(home_, script), 0) << Errors();
  for (const char* screen : {"s1.txt", "s2.txt"})
    EXPECT_NE(folder_.ReadScreen("home/" + std::string(screen))[2].find("Error! Can't save level"),
              std::string::npos)
        << screen;
  EXPECT_EQ(CentreText(folder_.ReadDump("home/s4.bin")), "ERROR! CAN'T SAVE SETTINGS!");
  EXPECT_EQ(Contents(data_), before_);
  EXPECT_TRUE(fs::is_symlink(player_ / "zklevel.1"));
}

// A hard link of an installed level in the player's folder: saved, it becomes the player's own
// file, and the installed one keeps its bytes (also for root, who could write it).
TEST_F(Installed, AHardLinkOfAnInstalledLevelIsSavedAsThePlayersOwnFile) {
  fs::create_hard_link(data_ / "zklevel.1", player_ / "zklevel.1");
  EXPECT_EQ(Run(home_, Script({OpenNumber("1"), Taps({"Insert"}), SaveAs("1"), Taps({"Y"}),
                               {"wait 100"}, Taps({"Escape"})})),
            0)
      << Errors();
  EXPECT_EQ(Contents(data_), before_);
  EXPECT_EQ(fs::hard_link_count(data_ / "zklevel.1"), 1u);
  Level level;
  level.Enemies = {{40, 20}, {40, 20}};
  EXPECT_EQ(folder_.ReadFile("home/.local/share/zarvo-krenith/zklevel.1").size(),
            LevelBytes(level).size());
}

TEST_F(Installed, StartedInsideTheInstalledFolderItWritesThePlayersFolder) {
  EXPECT_EQ(Run(data_, Script({Taps({"Insert"}), SaveAs("3"), Taps({"Escape"})})), 0) << Errors();
  EXPECT_EQ(Contents(data_), before_);
  EXPECT_TRUE(fs::exists(player_ / "zklevel.3")) << Errors();
}

TEST_F(Installed, APlayersFolderInsideTheInstalledFolderIsRefused) {
  EXPECT_EQ(Run(home_, Taps({"Escape"}), "'" + (folder_.Path() / "prefix/share").string() + "'"), 1);
  const std::string errors = Errors();
  EXPECT_NE(errors.find("lies in the installed data folder"), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_EQ(Contents(data_), before_);
}

}  // namespace
}  // namespace edittest
