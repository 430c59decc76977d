// Replacing a file whole: the service every save goes through (levels, the settings file,
// screenshots, dumps), so that a crash, a kill, a full disk or a second program saving at the
// same moment leaves the old file or the new one, never a mixture. It works on host paths
// (what pc::DosWritePath gives for a program's own files) and takes the complete contents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace files {

// Puts `size` bytes in place of the file at `path`: 0, or the errno value of what failed
// (the file is then as it was). Normally through a scratch file of a unique name beside the
// file, created exclusively without following links, with the file's mode and owner, written,
// flushed to the disk and renamed over it; a symbolic link keeps pointing at the file it names,
// which is the one replaced, in its own folder. A file with several hard links, or one in a
// folder where no scratch file can be made, is rewritten in place once the disk has room for
// it, so that its links and the file itself stay what they are; a whole copy of the old bytes
// waits beside it meanwhile (see RecoverInterruptedRewrites). A path that lies, through links
// and "..", inside the write-protected folder fails with EROFS; a hard link of one of its files
// is replaced by a new file of that name, never rewritten in place.
int ReplaceFileWhole(const std::string& path, const void* data, size_t size);
// A whole file read into `bytes` (what it held is replaced): 0, or the errno that stopped the
// read: EISDIR for a folder, EFBIG past `limit` bytes. `flags` are added to the open
// (O_NOFOLLOW, say). Plain POSIX calls, no streams: in the page's module the C++ streams would
// bring their locale machinery with them, tens of KB of code nobody runs.
int ReadWholeFile(const std::string& path, std::string& bytes, size_t limit = SIZE_MAX,
                  int flags = 0);
// The same for a file that must not exist yet: EEXIST when something has that name, also when
// it appears while the bytes are written (numbered screenshots never overwrite).
int CreateFileWhole(const std::string& path, const void* data, size_t size);

// The names of a program's own files, as patterns in lower case ("zklevel.*": `*` stands for
// any run of characters), as the program names its own files and the host its screenshots.
// Passed to what tidies a folder: only scratch files of these names are ever removed, and only
// links with these names lead the tidying into other folders.
using OwnFiles = std::vector<std::string>;
bool IsOwnFile(std::string_view name, const OwnFiles& own);  // case ignored, as on FAT
bool NameMatches(std::string_view name, std::string_view pattern);

// The scratch name a save tries as its `attempt`th (1 .. kScratchAttempts) for a file called
// `base`, and whether a name is one of them, of one of `own`'s files.
constexpr int kScratchAttempts = 64;
std::string ScratchFileName(std::string_view base, int attempt);
bool IsScratchFileName(std::string_view name, const OwnFiles& own);
// Removes from `folder` the scratch files an interrupted save left behind: only names of our
// own files, only plain files, only those last changed before this process started and not
// held by a save under way (a save holds its scratch file locked until it is renamed), and
// never anything in the write-protected folder. A save whose every scratch name is taken does
// the same for its own file's names once. Returns how many went.
int RemoveStaleScratchFiles(const std::string& folder, const OwnFiles& own);
// `folder` and the folders its links named as our own files lead to (none inside the
// write-protected folder): where saves of the files in `folder` write their scratch files and
// copies.
std::vector<std::string> FoldersSavesReach(const std::string& folder, const OwnFiles& own);

// The copy an in-place rewrite keeps of the old bytes, "<name>.~old", until the new are synced.
// Its first line records which file it keeps (device, inode, size and time of change before the
// rewrite); the old bytes follow. Its own time of change is when the last rewrite took it.
constexpr const char* kOldCopySuffix = ".~old";
// Puts back every file in `folder` whose rewrite was cut short, from its copy, and removes the
// copy: only when the copy is one of ours, the file is still the one it records, and the file
// was not changed since other than by that rewrite. Any other copy is left as it is, with the
// file. One line for each copy, saying which and what was done.
std::vector<std::string> RecoverInterruptedRewrites(const std::string& folder);

// The installed data folder, which nothing may write whoever runs the program ("" for none),
// and whether a path lies inside it once its links and ".." are followed. A file with another
// name in it (a hard link) is not written either: its save puts a new file in place of the
// name given, and the installed one keeps its bytes.
void SetWriteProtectedFolder(const std::string& folder);
bool WriteProtected(const std::string& path);
// Whether the file (device and inode) is one of the write-protected folder's.
bool InWriteProtectedFolder(dev_t device, ino_t inode);

// The folder part of a host path ("." for a bare name).
std::string FolderOf(const std::string& path);

// Tests: make the next save that reaches `step` fail there (as if the host refused it) or be
// killed there (SIGKILL, for a test that saves in a child process), or stop there (SIGSTOP,
// so that a test can run another program in the middle of the save before it goes on).
// Rename is the point after the bytes are synced, before the file gets its name. One shot;
// None disarms.
enum class SaveStep { CreateScratch, Write, Sync, Rename, SyncFolder };
enum class SaveFault { None, Fail, Kill, Stop };
void ArmSaveFault(SaveStep step, SaveFault fault);

}  // namespace files
