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
#include <string>
#include <vector>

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

inline fs::path MakeTempDir(const char* stem) {
  std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "_XXXXXX")).string();
  return mkdtemp(pattern.data());
}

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
    out_ = MakeTempDir("zk_art");
    ASSERT_EQ(RunTool(Quoted(fs::path(ZK_SOURCE_DIR) / "assets") + " " + Quoted(out_)), 0);
  }
  static void TearDownTestSuite() { fs::remove_all(out_); }

  void SetUp() override {
    pc::ResetMachine();
    pc::AttachHost(nullptr);
    ResetHeap();
    Forget();
    IoChecking = true;
    IOResult();
    saved_ = fs::current_path();
    fs::current_path(out_);
  }
  void TearDown() override {
    fs::current_path(saved_);
    ResetHeap();
    Forget();
  }
  static void Forget() {
    PaletteBuffer = BackgroundImage = ScreenBuffer = nullptr;
    for (Sprite* s : {&FontSprite, &EnemySprite, &EnemyBulletSprite, &PlayerSprite,
                      &PlayerBulletSprite, &ExplosionSprite})
      *s = Sprite{};
    PlayerBullets = Enemies = EnemyBullets = Explosions = nullptr;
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

  static inline fs::path out_;
  fs::path saved_;
};



}  // namespace art_test
