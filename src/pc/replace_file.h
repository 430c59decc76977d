// Replacing a file whole: the service every save goes through (levels, the settings file,
// screenshots, dumps), so that a crash, a kill, a full disk or a second program saving at the
// same moment leaves the old file or the new one, never a mixture. It works on host paths
// (what pc::DosWritePath gives for a program's own files) and takes the complete contents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// Puts `size` bytes in place of the file at `path`: 0, or the errno value of what failed
// (the file is then as it was). Normally through a scratch file of a unique name beside the
// file, created exclusively without following links, with the file's mode and owner, written,
// flushed to the disk and renamed over it; a symbolic link keeps pointing at the file it names,
// which is the one replaced, in its own folder. A file with several hard links, or one in a
// folder where no scratch file can be made, is rewritten in place once the disk has room for
// it, so that its links and the file itself stay what they are.
int ReplaceFileWhole(const std::string& path, const void* data, size_t size);
// The same for a file that must not exist yet: EEXIST when something has that name, also when
// it appears while the bytes are written (numbered screenshots never overwrite).
int CreateFileWhole(const std::string& path, const void* data, size_t size);

// The scratch name a save tries as its `attempt`th (1 .. kScratchAttempts) for a file called
// `base`, and whether a name is one of them (or an older save's "<name>.tmp").
constexpr int kScratchAttempts = 64;
std::string ScratchFileName(std::string_view base, int attempt);
bool IsScratchFileName(std::string_view name);
// Removes from `folder` the scratch files an interrupted save left behind: only names of our
// own pattern, only plain files, only those last changed before this process started and not
// held by a save under way. Returns how many went.
int RemoveStaleScratchFiles(const std::string& folder);

// The folder part of a host path ("." for a bare name).
std::string FolderOf(const std::string& path);

// Tests: make the next save that reaches `step` fail there (as if the host refused it) or be
// killed there (SIGKILL, for a test that saves in a child process). One shot; None disarms.
enum class SaveStep { CreateScratch, Write, Sync, Rename, SyncFolder };
enum class SaveFault { None, Fail, Kill };
void ArmSaveFault(SaveStep step, SaveFault fault);

}  // namespace pc
