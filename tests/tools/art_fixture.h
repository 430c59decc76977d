// Shared pieces of the art tests: running the tool, a temporary folder holding what it built
// from the project's sources, and a fresh machine and heap per test with that folder as the
// current directory, so the programs' own loaders read the art as the game does.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../support/fresh_core.h"
#include "../support/fresh_machine.h"
#include "../support/scratch_folder.h"

#include "core/lists.h"
#include "machine/frames.h"
#include "machine/pcx.h"
#include "machine/runtime.h"
#include "pc/pc.h"

namespace art_test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

inline Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline std::string ReadText(const fs::path& path) {
  Bytes b = ReadBytes(path);
  return std::string(b.begin(), b.end());
}

using testsupport::ScratchFolder;

// Runs the tool; returns its exit status and leaves its error output in *errors.
inline int RunTool(const std::string& arguments, std::string* errors = nullptr) {
  fs::path log = fs::temp_directory_path() / ("zkart_log_" + std::to_string(getpid()));
  std::string command = std::string("\"") + ZKART_PATH + "\" " + arguments + " 2>\"" + log.string() + "\"";
  int status = std::system(command.c_str());
  if (errors) *errors = ReadText(log);
  fs::remove(log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string Quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

// A picture as the programs' loader hands it over.
struct Loaded {
  uint16_t Width = 0, Height = 0;
  Bytes Pixels, Palette;
};

class ArtTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<ScratchFolder>("zk_art");
    out_ = folder_->Path();
    ASSERT_EQ(RunTool(Quoted(fs::path(ZK_SOURCE_DIR) / "assets") + " " + Quoted(out_)), 0);
  }
  static void TearDownTestSuite() { folder_.reset(); }

  void SetUp() override {
    machinetest::FreshMachine();
    Forget();
    saved_ = fs::current_path();
    fs::current_path(out_);
  }
  void TearDown() override {
    fs::current_path(saved_);
    ResetHeap();
    Forget();
  }
  // The heap was reset under the pictures and the lists: forget what the pointers held.
  static void Forget() {
    machinetest::ForgetImages();
    machinetest::FreshGameCore();
  }

  // The picture through the programs' own loader.
  static Loaded Load(const std::string& name) {
    Loaded l;
    auto* palette = static_cast<uint8_t*>(GetMem(PaletteSize));
    uint8_t* pixels = nullptr;
    LoadPcxImage(name, l.Width, l.Height, palette, pixels);
    l.Pixels.assign(pixels, pixels + size_t(l.Width) * l.Height);
    l.Palette.assign(palette, palette + PaletteSize);
    FreeMem(pixels, uint32_t(l.Width) * l.Height);
    FreeMem(palette, PaletteSize);
    return l;
  }

  static inline std::unique_ptr<ScratchFolder> folder_;
  static inline fs::path out_;
  fs::path saved_;
};



}  // namespace art_test
