// The order of a save's system calls, seen through wrappers the linker puts around fsync,
// rename and unlink in this test program: the new bytes reach the disk before the file gets
// its name (or, rewritten in place, before its copy of the old bytes goes), and the folder
// after. A save that skipped a sync would look the same in every other test.
#include "files/replace_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../support/scratch_folder.h"

namespace {
std::vector<std::string> g_calls;  // "fsync NAME", "rename FROM TO", "unlink NAME"
bool g_watching = false;

std::string Base(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

extern "C" {
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);
int __real_unlink(const char* path);

int __wrap_fsync(int fd) {
  if (g_watching) {
    char target[4096];
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    g_calls.push_back("fsync " + (n > 0 ? Base(std::string(target, size_t(n))) : "?"));
  }
  return __real_fsync(fd);
}
int __wrap_rename(const char* from, const char* to) {
  if (g_watching) g_calls.push_back("rename " + Base(from) + " " + Base(to));
  return __real_rename(from, to);
}
int __wrap_unlink(const char* path) {
  if (g_watching) g_calls.push_back("unlink " + Base(path));
  return __real_unlink(path);
}
}

namespace {

using testsupport::MakeFile;

std::vector<std::string> Save(const std::string& name, const std::string& bytes) {
  g_calls.clear();
  g_watching = true;
  EXPECT_EQ(files::ReplaceFileWhole(name, bytes.data(), bytes.size()), 0);
  g_watching = false;
  return g_calls;
}

TEST(SyncOrder, TheBytesReachTheDiskBeforeTheNameAndTheFolderAfter) {
  testsupport::ScratchFolder folder{"zk_sync", testsupport::ScratchFolder::Enter::Yes};
  const std::string folderName = Base(folder.Path().string());
  MakeFile("zklevel.1", "old");
  EXPECT_EQ(Save("zklevel.1", "new level"),
            (std::vector<std::string>{"fsync zklevel.1.~1.tmp", "rename zklevel.1.~1.tmp zklevel.1",
                                      "fsync " + folderName}));
  // In place (a second name): the copy is made whole and synced, then the file's new bytes
  // are synced before the copy is removed.
  ASSERT_EQ(link("zklevel.1", "mine.lvl"), 0);
  const std::vector<std::string> inPlace = Save("zklevel.1", "newer level");
  const std::vector<std::string> expected = {
      "fsync zklevel.1.~old.~1.tmp", "unlink zklevel.1.~old.~1.tmp", "fsync " + folderName,
      "fsync zklevel.1", "unlink zklevel.1.~old", "fsync " + folderName};
  EXPECT_EQ(inPlace, expected);
  EXPECT_TRUE(folder.Leave());
}

}  // namespace
