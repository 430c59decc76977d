// Replacing a file whole: what the file is afterwards (mode, links, the file a link names),
// links planted at the scratch names, a failure or a kill at every step, two programs saving
// at once, a size limit, and the removal of what interrupted saves left.
#include "files/replace_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../support/scratch_folder.h"

namespace {

// The game's files, as the programs name them, and a screenshot's.
const files::OwnFiles kOwn = {"*.pcx", "zklevel.*", "zkrent.cfg*", "zkgame-*.png"};

using testsupport::FileContent;
using testsupport::MakeFile;

class ReplaceFile : public testing::Test {
 protected:
  void TearDown() override { EXPECT_TRUE(folder_.Leave()); }
  static int Replace(const std::string& path, const std::string& bytes) {
    return files::ReplaceFileWhole(path, bytes.data(), bytes.size());
  }
  // Names in the folder other than the ones expected: litter.
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static mode_t Mode(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
  }
  // Runs `body` in a child process and returns how it ended: its exit code, or 128 + signal.
  template <typename F>
  static int InChild(F body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  testsupport::ScratchFolder folder_{"zk_replace", testsupport::ScratchFolder::Enter::Yes};
};

TEST_F(ReplaceFile, WhatTheFileIsStaysWhatItWas) {
  // A new file gets the umask's mode; an existing one keeps its own, also a private one.
  const mode_t mask = umask(022);
  ASSERT_EQ(Replace("zklevel.1", "new"), 0);
  EXPECT_EQ(Mode("zklevel.1") & 07777, 0644u);
  MakeFile("zklevel.2", "old", 0600);
  ASSERT_EQ(Replace("zklevel.2", "new"), 0);
  EXPECT_EQ(Mode("zklevel.2") & 07777, 0600u);
  EXPECT_EQ(FileContent("zklevel.2"), "new");
  umask(mask);

  // A symbolic link stays a link, and the file it names, in its own folder, is replaced.
  std::filesystem::create_directory("shared");
  MakeFile("shared/zklevel.3", "old level", 0640);
  std::filesystem::create_symlink("shared/zklevel.3", "zklevel.3");
  ASSERT_EQ(Replace("zklevel.3", "new"), 0);
  EXPECT_TRUE(S_ISLNK(Mode("zklevel.3")));
  EXPECT_EQ(FileContent("shared/zklevel.3"), "new");
  EXPECT_EQ(Mode("shared/zklevel.3") & 07777, 0640u);
  EXPECT_EQ(std::vector<std::string>{"zklevel.3"}, [] {
    std::vector<std::string> n;
    for (const auto& e : std::filesystem::directory_iterator("shared"))
      n.push_back(e.path().filename().string());
    return n;
  }());

  // A file with two names keeps both, both showing the new bytes.
  MakeFile("zklevel.4", "old");
  ASSERT_EQ(link("zklevel.4", "zklevel.4.link"), 0);
  ASSERT_EQ(Replace("zklevel.4", "longer new bytes"), 0);
  EXPECT_EQ(FileContent("zklevel.4.link"), "longer new bytes");
  ASSERT_EQ(Replace("zklevel.4", "short"), 0);
  EXPECT_EQ(FileContent("zklevel.4.link"), "short");

  EXPECT_EQ(Names(), (std::vector<std::string>{"shared", "zklevel.1", "zklevel.2", "zklevel.3",
                                               "zklevel.4", "zklevel.4.link"}));
}

TEST_F(ReplaceFile, AFolderThatTakesNoNewFileHasItsFileRewrittenInPlace) {
  std::filesystem::create_directory("locked");
  MakeFile("locked/zkrent.cfg", "old settings");
  // Root writes in any folder: the save then runs as an ordinary user who owns the files.
  const uid_t user = geteuid() == 0 ? 65534 : geteuid();
  ASSERT_EQ(chown("locked", user, user == 65534 ? 65534 : getegid()), 0);
  ASSERT_EQ(chown("locked/zkrent.cfg", user, user == 65534 ? 65534 : getegid()), 0);
  chmod("locked", 0555);
  chmod(folder_.Path().c_str(), 0711);  // the user must reach the folder
  const int end = InChild([user] {
    if (geteuid() != user && (setgid(65534) != 0 || setuid(user) != 0)) return 10;
    if (files::ReplaceFileWhole("locked/zkrent.cfg", "new", 3) != 0) return 11;
    // No file to rewrite: the save fails.
    if (files::ReplaceFileWhole("locked/zklevel.1", "new", 3) == 0) return 12;
    return 0;
  });
  chmod("locked", 0755);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(FileContent("locked/zkrent.cfg"), "new");
  EXPECT_FALSE(std::filesystem::exists("locked/zklevel.1"));
}

TEST_F(ReplaceFile, LinksAtTheScratchNamesAreNeverFollowed) {
  MakeFile("victim", "precious");
  MakeFile("zklevel.0", "old");
  // Every name a save of zklevel.0 could use, and the fixed one of earlier versions.
  std::filesystem::create_symlink("victim", "zklevel.0.tmp");
  for (int k = 1; k <= files::kScratchAttempts; ++k)
    std::filesystem::create_symlink("victim", files::ScratchFileName("zklevel.0", k));
  EXPECT_EQ(Replace("zklevel.0", "level bytes"), EEXIST);
  EXPECT_EQ(FileContent("victim"), "precious");
  EXPECT_EQ(FileContent("zklevel.0"), "old");
  // With one name left free, the save takes it and the links stay as they were.
  std::filesystem::remove(files::ScratchFileName("zklevel.0", files::kScratchAttempts));
  EXPECT_EQ(Replace("zklevel.0", "level bytes"), 0);
  EXPECT_EQ(FileContent("zklevel.0"), "level bytes");
  EXPECT_EQ(FileContent("victim"), "precious");
  EXPECT_TRUE(S_ISLNK(Mode(files::ScratchFileName("zklevel.0", 1))));
}

TEST_F(ReplaceFile, AFailureOrAKillAtEveryStepLeavesTheOldFileOrTheNew) {
  struct Case {
    const char* Name;
    files::SaveStep Step;
    bool NewAfterFailure;  // a failure at this step still leaves the new file
    bool NewAfterKill;
    bool Linked = false;  // a second hard link: rewritten in place, its copy put back at a start
  } cases[] = {
      {"create", files::SaveStep::CreateScratch, true, false},  // rewritten in place
      {"write", files::SaveStep::Write, false, false},
      {"sync", files::SaveStep::Sync, false, false},
      {"rename", files::SaveStep::Rename, false, false},
      {"sync folder", files::SaveStep::SyncFolder, true, true},
      {"write, linked", files::SaveStep::Write, false, false, true},
      {"sync, linked", files::SaveStep::Sync, false, false, true},
  };
  const std::string oldBytes(5000, 'o'), newBytes(7000, 'n');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<std::string> names =
        c.Linked ? std::vector<std::string>{"other.lvl", "zklevel.5"} : std::vector<std::string>{"zklevel.5"};
    MakeFile("zklevel.5", oldBytes, 0640);
    if (c.Linked) {
      ASSERT_EQ(link("zklevel.5", "other.lvl"), 0);
    }
    files::ArmSaveFault(c.Step, files::SaveFault::Fail);
    const int result = Replace("zklevel.5", newBytes);
    EXPECT_EQ(result == 0, c.NewAfterFailure);
    EXPECT_EQ(FileContent("zklevel.5"), c.NewAfterFailure ? newBytes : oldBytes);
    EXPECT_EQ(FileContent(names[0]), FileContent("zklevel.5"));
    EXPECT_EQ(Names(), names);  // a failed save cleans up, its copy too
    if (c.Linked) std::filesystem::remove("other.lvl");

    MakeFile("zklevel.5", oldBytes, 0640);
    if (c.Linked) {
      ASSERT_EQ(link("zklevel.5", "other.lvl"), 0);
    }
    const int end = InChild([&] {
      files::ArmSaveFault(c.Step, files::SaveFault::Kill);
      return Replace("zklevel.5", newBytes);
    });
    EXPECT_EQ(end, 128 + SIGKILL);
    if (c.Linked) {
      // What the killed rewrite wrote is undone by the next start, from its copy.
      EXPECT_EQ(files::RecoverInterruptedRewrites(".").size(), 1u);
      EXPECT_EQ(FileContent("other.lvl"), oldBytes);
      EXPECT_EQ(Names(), names);
      std::filesystem::remove("other.lvl");
    }
    EXPECT_EQ(FileContent("zklevel.5"), c.NewAfterKill ? newBytes : oldBytes);
    EXPECT_EQ(Mode("zklevel.5") & 07777, 0640u);
    for (const std::string& name : Names()) {
      if (name != "zklevel.5") {
        EXPECT_TRUE(files::IsScratchFileName(name, kOwn)) << name;
      }
      std::filesystem::remove(name);
    }
  }
  files::ArmSaveFault(files::SaveStep::Write, files::SaveFault::None);
}

TEST_F(ReplaceFile, TwoProgramsSavingAtOnceLeaveOneWholeFile) {
  // Large enough that a write takes several calls, so a shared scratch file would mix them.
  const std::string a(300000, 'a'), b(200000, 'b');
  MakeFile("zklevel.7", a);
  auto saver = [](const std::string& bytes) {
    return [&bytes] {
      for (int i = 0; i < 200; ++i) {
        if (files::ReplaceFileWhole("zklevel.7", bytes.data(), bytes.size()) != 0) return 1;
      }
      return 0;
    };
  };
  pid_t first = fork();
  if (first == 0) _exit(saver(a)());
  pid_t second = fork();
  if (second == 0) _exit(saver(b)());
  // Whatever moment the file is read at, it is one program's whole file.
  int torn = 0, reads = 0;
  for (int alive = 2; alive > 0;) {
    const std::string now = FileContent("zklevel.7");
    ++reads;
    if (now != a && now != b) ++torn;
    for (pid_t* pid : {&first, &second}) {
      int status = 0;
      if (*pid > 0 && waitpid(*pid, &status, WNOHANG) == *pid) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        *pid = 0;
        --alive;
      }
    }
  }
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  const std::string last = FileContent("zklevel.7");
  EXPECT_TRUE(last == a || last == b);
  EXPECT_EQ(Names(), std::vector<std::string>{"zklevel.7"});
}

TEST_F(ReplaceFile, ASizeLimitOrATakenNameLeavesNothingBehind) {
  MakeFile("zklevel.1", "old");
  const int end = InChild([] {
    rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string big(4096, 'x');
    const int replaced = files::ReplaceFileWhole("zklevel.1", big.data(), big.size());
    const int created = files::CreateFileWhole("zkgame-0001.png", big.data(), big.size());
    return replaced == EFBIG && created == EFBIG ? 0 : 1;
  });
  EXPECT_EQ(end, 0);  // not ended by the limit's signal, and both saves said why
  EXPECT_EQ(FileContent("zklevel.1"), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"zklevel.1"});

  // A file that is to be new never replaces one that exists.
  EXPECT_EQ(files::CreateFileWhole("zklevel.1", "new", 3), EEXIST);
  EXPECT_EQ(FileContent("zklevel.1"), "old");
  EXPECT_EQ(files::CreateFileWhole("zkgame-0001.png", "png", 3), 0);
  EXPECT_EQ(FileContent("zkgame-0001.png"), "png");
}

TEST_F(ReplaceFile, StaleScratchFilesOfOursAreRemoved) {
  const std::vector<std::string> ours = {files::ScratchFileName("zklevel.5", 1),
                                         files::ScratchFileName("zkrent.cfg", 12)};
  for (const std::string& name : ours) MakeFile(name, "half a level");
  // Names a player may give files, also ones that look like ours.
  const std::vector<std::string> players = {"notes.~1.tmp", "zklevel.5.tmp", "zkrent.cfg.tmp",
                                            "zklevel.5.bak", "zklevel.5.~99.tmp",
                                            "zklevel.5.~01.tmp"};
  for (const std::string& name : players) MakeFile(name, "someone else's");
  MakeFile("zklevel.5", "the level");
  std::filesystem::create_symlink("zklevel.5", files::ScratchFileName("zklevel.6", 1));
  // All of them from before this process started ...
  const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const auto& entry : std::filesystem::directory_iterator("."))
    utimensat(AT_FDCWD, entry.path().c_str(), past, AT_SYMLINK_NOFOLLOW);
  // ... but one made just now, as by a save under way in another editor.
  MakeFile(files::ScratchFileName("zklevel.8", 1), "being written");
  EXPECT_EQ(files::RemoveStaleScratchFiles(".", kOwn), int(ours.size()));
  std::vector<std::string> left = players;
  for (const std::string& name : {std::string("zklevel.5"), files::ScratchFileName("zklevel.6", 1),
                                  files::ScratchFileName("zklevel.8", 1)})
    left.push_back(name);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(Names(), left);
}

TEST_F(ReplaceFile, AStartingEditorNeverTidiesASaveUnderWay) {
  MakeFile("zklevel.2", "old");
  // The save stops with its bytes synced, before the rename ...
  pid_t saver = fork();
  if (saver == 0) {
    files::ArmSaveFault(files::SaveStep::Rename, files::SaveFault::Stop);
    _exit(Replace("zklevel.2", "new level") == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(saver, &status, WUNTRACED), saver);
  ASSERT_TRUE(WIFSTOPPED(status));
  // ... its scratch file made to look as old as a killed save's, and another program tidies.
  const std::string scratch = files::ScratchFileName("zklevel.2", 1);
  const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, scratch.c_str(), past, 0), 0);
  EXPECT_EQ(InChild([] { return files::RemoveStaleScratchFiles(".", kOwn); }), 0);
  kill(saver, SIGCONT);
  ASSERT_EQ(waitpid(saver, &status, 0), saver);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(FileContent("zklevel.2"), "new level");
  EXPECT_EQ(Names(), std::vector<std::string>{"zklevel.2"});
}

TEST_F(ReplaceFile, ScratchFilesBesideALinksTargetAreTidiedToo) {
  std::filesystem::create_directory("shared");
  MakeFile("shared/zklevel.3", "old");
  std::filesystem::create_symlink("shared/zklevel.3", "zklevel.3");
  // Every scratch name there left by killed saves.
  const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  for (int k = 1; k <= files::kScratchAttempts; ++k) {
    const std::string name = "shared/" + files::ScratchFileName("zklevel.3", k);
    MakeFile(name, "half");
    utimensat(AT_FDCWD, name.c_str(), past, 0);
  }
  EXPECT_EQ(files::FoldersSavesReach(".", kOwn), (std::vector<std::string>{".", "shared"}));
  EXPECT_EQ(Replace("zklevel.3", "new"), 0);
  EXPECT_EQ(FileContent("shared/zklevel.3"), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("shared"), {}), 1);
}

// The same in the installed folder: nothing there is tidied, whatever leads there.
TEST_F(ReplaceFile, NoTidyingReachesTheProtectedFolder) {
  std::filesystem::create_directory("installed");
  MakeFile("installed/zklevel.3", "installed level");
  std::filesystem::create_symlink("installed/zklevel.3", "zklevel.3");
  const std::string scratch = "installed/" + files::ScratchFileName("zklevel.3", 1);
  MakeFile(scratch, "half");
  const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, scratch.c_str(), past, 0);
  files::SetWriteProtectedFolder("installed");
  EXPECT_EQ(files::FoldersSavesReach(".", kOwn), std::vector<std::string>{"."});
  EXPECT_EQ(files::RemoveStaleScratchFiles("installed", kOwn), 0);
  files::SetWriteProtectedFolder("");
  EXPECT_EQ(FileContent(scratch), "half");
}

TEST_F(ReplaceFile, ASetgidFolderKeepsTheFilesGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a group other than the process's to give the folder";
  std::filesystem::create_directory("team");
  ASSERT_EQ(chown("team", 0, 65534), 0);
  ASSERT_EQ(chmod("team", 02775), 0);
  // A file of the process's own group in it: the folder would give a new file its group.
  MakeFile("team/zklevel.1", "old");
  ASSERT_EQ(chown("team/zklevel.1", 0, getegid()), 0);
  MakeFile("team/zklevel.2", "old");  // and one of the folder's group
  for (const char* name : {"team/zklevel.1", "team/zklevel.2"}) {
    struct stat before, after;
    ASSERT_EQ(stat(name, &before), 0);
    ASSERT_EQ(Replace(name, "new"), 0);
    ASSERT_EQ(stat(name, &after), 0);
    EXPECT_EQ(after.st_gid, before.st_gid) << name;
    EXPECT_EQ(FileContent(name), "new");
  }
}

TEST_F(ReplaceFile, NoRouteWritesTheProtectedFolder) {
  std::filesystem::create_directory("installed");
  std::filesystem::create_directory("player");
  MakeFile("installed/zklevel.1", "installed level");
  std::filesystem::create_symlink("../installed/zklevel.1", "player/zklevel.1");
  std::filesystem::create_symlink("../installed/zklevel.2", "player/zklevel.2");  // dangling
  std::filesystem::create_symlink("../installed", "player/data");
  files::SetWriteProtectedFolder("installed");
  for (const char* path : {"player/zklevel.1", "player/zklevel.2", "player/data/zkrent.cfg",
                           "player/../installed/zklevel.0", "installed/zklevel.1.save"}) {
    EXPECT_EQ(Replace(path, "x"), EROFS) << path;
  }
  EXPECT_EQ(files::CreateFileWhole("player/data/zkedit-0001.png", "x", 1), EROFS);
  EXPECT_EQ(Replace("player/zklevel.3", "x"), 0);  // the player's own folder is written
  files::SetWriteProtectedFolder("");
  EXPECT_EQ(FileContent("installed/zklevel.1"), "installed level");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("installed"), {}), 1);
}

// A level with two names is rewritten in place: killed at any moment, the next start finds
// the old level or the new one, whole, and both names still one file.
TEST_F(ReplaceFile, KillsDuringAnInPlaceRewriteTearNothing) {
  const std::string a(72000, 'a'), b(40000, 'b');
  MakeFile("zklevel.4", a);
  ASSERT_EQ(link("zklevel.4", "mine.lvl"), 0);
  srand(4);
  int torn = 0, rounds = 0;
  for (; rounds < 200; ++rounds) {
    const std::string& next = rounds % 2 ? a : b;
    pid_t pid = fork();
    if (pid == 0) {
      for (;;) Replace("zklevel.4", next);
    }
    usleep(useconds_t(rand() % 3000));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    files::RecoverInterruptedRewrites(".");
    const std::string now = FileContent("zklevel.4");
    torn += now != a && now != b;
    struct stat one, two;
    ASSERT_EQ(stat("zklevel.4", &one), 0);
    ASSERT_EQ(stat("mine.lvl", &two), 0);
    ASSERT_EQ(one.st_ino, two.st_ino);
    for (const std::string& name : Names())
      if (files::IsScratchFileName(name, kOwn)) std::filesystem::remove(name);
  }
  EXPECT_EQ(torn, 0) << "of " << rounds << " rounds";
  EXPECT_EQ(Names(), (std::vector<std::string>{"mine.lvl", "zklevel.4"}));
}

TEST_F(ReplaceFile, AStartLeavesARewriteUnderWayAlone) {
  MakeFile("zklevel.4", "old level");
  ASSERT_EQ(link("zklevel.4", "mine.lvl"), 0);
  pid_t saver = fork();
  if (saver == 0) {
    files::ArmSaveFault(files::SaveStep::Write, files::SaveFault::Stop);  // the copy made, nothing written
    _exit(Replace("zklevel.4", "the new level") == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(saver, &status, WUNTRACED), saver);
  ASSERT_TRUE(WIFSTOPPED(status));
  ASSERT_TRUE(std::filesystem::exists(std::string("zklevel.4") + files::kOldCopySuffix));
  EXPECT_EQ(InChild([] { return int(files::RecoverInterruptedRewrites(".").size()); }), 0);
  kill(saver, SIGCONT);
  ASSERT_EQ(waitpid(saver, &status, 0), saver);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(FileContent("mine.lvl"), "the new level");
  EXPECT_EQ(Names(), (std::vector<std::string>{"mine.lvl", "zklevel.4"}));
}

// The copy a killed rewrite of a hard-linked level left, for the next start.
static void KilledRewrite(const std::string& name, const std::string& bytes) {
  pid_t pid = fork();
  if (pid == 0) {
    files::ArmSaveFault(files::SaveStep::Sync, files::SaveFault::Kill);  // the new bytes written
    _exit(files::ReplaceFileWhole(name, bytes.data(), bytes.size()));
  }
  waitpid(pid, nullptr, 0);
}

// A start puts a file back only from a copy of ours, of that very file, left by a rewrite that
// was cut short; every other copy is named and left as it is, with its file.
TEST_F(ReplaceFile, AStartPutsBackOnlyWhatProvablyNeedsIt) {
  // Killed: put back.
  MakeFile("zklevel.4", "old level");
  ASSERT_EQ(link("zklevel.4", "mine.lvl"), 0);
  KilledRewrite("zklevel.4", "the new level, longer");
  EXPECT_EQ(FileContent("mine.lvl"), "the new level, longer");
  // Stale: the file has been saved whole since (a new file), or changed long after the rewrite.
  MakeFile("zklevel.3", "old three");
  ASSERT_EQ(link("zklevel.3", "three.lvl"), 0);
  KilledRewrite("zklevel.3", "torn three");
  std::filesystem::remove("three.lvl");
  ASSERT_EQ(Replace("zklevel.3", "newer three"), 0);
  MakeFile("zklevel.2", "old two");
  ASSERT_EQ(link("zklevel.2", "two.lvl"), 0);
  KilledRewrite("zklevel.2", "two, changed later");
  const timespec monthAgo[2] = {{time(nullptr) - 30 * 86400, 0}, {time(nullptr) - 30 * 86400, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, "zklevel.2.~old", monthAgo, 0), 0);
  // Foreign: a player's own copy, and one planted beside a hard-linked level.
  MakeFile("notes.txt", "my notes");
  MakeFile("notes.txt.~old", "my older notes");
  MakeFile("zklevel.6", "linked level");
  ASSERT_EQ(link("zklevel.6", "other.lvl"), 0);
  MakeFile("zklevel.6.~old", "planted");

  const std::vector<std::string> lines = files::RecoverInterruptedRewrites(".");
  const std::vector<std::string> expected = {
      "notes.txt.~old was left as it is, and notes.txt too: it is not a copy this program made",
      "zklevel.2.~old was left as it is, and zklevel.2 too: zklevel.2 was changed after the "
      "rewrite the copy was taken for",
      "zklevel.3.~old was left as it is, and zklevel.3 too: zklevel.3 is no longer the file it "
      "was taken from",
      "zklevel.4 was put back as it was before a rewrite that did not finish",
      "zklevel.6.~old was left as it is, and zklevel.6 too: it is not a copy this program made",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(FileContent("mine.lvl"), "old level");
  EXPECT_EQ(FileContent("zklevel.3"), "newer three");
  EXPECT_EQ(FileContent("two.lvl"), "two, changed later");
  EXPECT_EQ(FileContent("notes.txt"), "my notes");
  EXPECT_EQ(FileContent("notes.txt.~old"), "my older notes");
  EXPECT_EQ(FileContent("other.lvl"), "linked level");
  // A save of the linked level leaves the planted copy alone too.
  EXPECT_EQ(Replace("zklevel.6", "saved"), 0);
  EXPECT_EQ(FileContent("other.lvl"), "saved");
  EXPECT_EQ(FileContent("zklevel.6.~old"), "planted");
  EXPECT_EQ(Names(), (std::vector<std::string>{"mine.lvl", "notes.txt", "notes.txt.~old",
                                               "other.lvl", "two.lvl", "zklevel.2", "zklevel.2.~old",
                                               "zklevel.3", "zklevel.3.~old", "zklevel.4",
                                               "zklevel.6", "zklevel.6.~old"}));
}

}  // namespace
