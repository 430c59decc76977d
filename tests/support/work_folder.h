// A fresh temporary folder that is the current directory while a test runs, for the code
// under test that opens plain names, and small helpers to make and read files there.
// Header-only and free of the project's layers, so the device tests can use it too.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace testsupport {

class WorkFolder {
 public:
  // Makes <temp>/<prefix>_XXXXXX and moves into it.
  explicit WorkFolder(const std::string& prefix) : saved_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~WorkFolder() { Leave(); }
  // Moves back and removes the folder with everything in it; false when either failed.
  bool Leave() {
    if (path_.empty()) return true;
    std::error_code back, removed;
    std::filesystem::current_path(saved_, back);
    std::filesystem::remove_all(path_, removed);
    path_.clear();
    return !back && !removed;
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path saved_, path_;
};

// A file in the current directory with the given content and permission bits.
inline void MakeFile(const std::string& name, const std::string& content, mode_t mode = 0644) {
  std::ofstream(name, std::ios::binary) << content;
  chmod(name.c_str(), mode);
}

inline std::string FileContent(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace testsupport
