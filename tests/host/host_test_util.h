// What the host tests share: a scratch folder per test, running a program in it with its
// output captured, and reading back the files and pictures it wrote.
#pragma once

#include <fcntl.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/installed.h"
#include "../support/scratch_folder.h"

namespace hosttest {

inline std::string DemoPath() { return ZK_HOST_DEMO_PATH; }

// The host tests' scratch folder: the shared one, named for them.
struct TempDir : testsupport::ScratchFolder {
  TempDir() : ScratchFolder("zkhost") {}
};

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct Result {
  int Status = -1;
  std::string Out, Err;
};

// Runs argv in `dir`, stdin empty, and waits for it.
inline Result Run(const std::vector<std::string>& argv, const std::string& dir) {
  std::string out = dir + "/.stdout", err = dir + "/.stderr";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int in = open("/dev/null", O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0), dup2(o, 1), dup2(e, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  Result r;
  int status = 0;
  waitpid(pid, &status, 0);
  r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.Out = ReadText(out);
  r.Err = ReadText(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return r;
}

struct Png {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;
  uint32_t At(int x, int y) const {
    const uint8_t* p = &Rgb[(size_t(y) * Width + x) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

inline Png ReadPng(const std::string& path) {
  Png result;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
  image.format = PNG_FORMAT_RGB;
  result.Rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, result.Rgb.data(), 0, nullptr)) return result;
  result.Width = int(image.width);
  result.Height = int(image.height);
  return result;
}

using testsupport::Installed;

}  // namespace hosttest
