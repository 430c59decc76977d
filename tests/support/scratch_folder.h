// The one scratch folder every test, fuzz target and benchmark takes: a fresh folder of its
// own under the system's temporary folder, made the current directory when the code under
// test opens plain names, and removed with everything in it when it goes (the folder's own
// rights given back first). Small helpers make and read files there. Header-only and free of
// GoogleTest and the project's layers, so every test program can use it.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

class ScratchFolder {
 public:
  enum class Enter : bool { No, Yes };  // whether the folder is the current directory meanwhile

  // Makes <temp>/<prefix>-XXXXXX (the prefix shows whose a folder left behind is).
  explicit ScratchFolder(const std::string& prefix, Enter enter = Enter::No) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder");
    path_ = pattern;
    if (enter == Enter::Yes) {
      saved_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  ~ScratchFolder() { Leave(); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Moves back to where it was entered from and removes the folder with everything in it;
  // false when either failed. Safe to repeat.
  bool Leave() {
    if (path_.empty()) return true;
    std::error_code back, removed, ignored;
    if (!saved_.empty()) std::filesystem::current_path(saved_, back);
    // A test may have taken the owner's rights away from the folder itself.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, removed);
    path_.clear();
    saved_.clear();
    return !back && !removed;
  }

  const std::filesystem::path& Path() const { return path_; }
  // A name in the folder, as a string for the calls that take one.
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path saved_, path_;
};

// A file with the given content and permission bits (a plain name is in the current directory).
inline void MakeFile(const std::string& name, const std::string& content, mode_t mode = 0644) {
  std::ofstream(name, std::ios::binary) << content;
  chmod(name.c_str(), mode);
}

inline std::string FileContent(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace testsupport
