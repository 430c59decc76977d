// The scratch folder, its fixture pictures and levels, and the headless run of zkgame.
#include "headless_run.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "../support/pcx_writer.h"
#include "machine/runtime.h"

namespace gametest {

namespace {

const char* const Glyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789?!()@.:,/'-+";

std::vector<uint8_t> Solid(uint16_t width, uint16_t height, uint8_t colour) {
  return std::vector<uint8_t>(size_t(width) * height, colour);
}

// A grey ramp, so the fixtures are at least visible when a run is watched.
std::vector<uint8_t> FixturePalette() {
  std::vector<uint8_t> palette(768);
  for (int i = 0; i < 256; ++i)
    palette[size_t(i) * 3] = palette[size_t(i) * 3 + 1] = palette[size_t(i) * 3 + 2] = uint8_t(i);
  return palette;
}

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

bool Dump::Contains(uint8_t colour) const {
  for (size_t i = 0; i < 64000; ++i)
    if (Bytes[i] == colour) return true;
  return false;
}

std::string ReadText(const Dump& dump, int y, int* startX) {
  const int row = y + 3;  // inside the cell, clear of its edges
  auto glyphAt = [&](int x) -> int {
    uint8_t c = dump.Pixel(x, row);
    return c >= 1 && c <= 48 ? c - 1 : -1;
  };
  int x0 = 0;
  while (x0 < 320 && glyphAt(x0) < 0) ++x0;
  if (startX) *startX = x0 < 320 ? x0 : -1;
  std::string text;
  for (int x = x0; x + 3 < 320; x += FixtureFontSize) {
    int g = glyphAt(x + 3);
    text += g >= 0 ? Glyphs[g] : ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int ArrowEntry(const Dump& dump) {
  const int column = (319 - MenuWidth) / 2 - ArrowSide - 2 + ArrowSide / 2;
  for (int y = 0; y < 200; ++y) {
    uint8_t c = dump.Pixel(column, y);
    if (c >= ArrowColour && c < ArrowColour + ArrowFrames) {
      int top = (199 - ArrowSide) / 2 - MenuHeight / 3;
      int offset = y - top;
      if (offset % (MenuHeight / 3) != 0) return -2;  // an arrow, but out of line
      return offset / (MenuHeight / 3);
    }
  }
  return -1;
}

GameFolder::GameFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zkgame-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder");
  path_ = pattern;
  const auto palette = FixturePalette();
  auto write = [&](const char* name, uint16_t w, uint16_t h, const std::vector<uint8_t>& px) {
    fixture::WritePcx((path_ / name).string(), w, h, px, palette);
  };
  std::vector<uint8_t> font;
  for (int g = 0; g < 48; ++g) {
    auto cell = Solid(FixtureFontSize, FixtureFontSize, uint8_t(g + 1));
    font.insert(font.end(), cell.begin(), cell.end());
  }
  write("font.pcx", FixtureFontSize, FixtureFontSize * 48, font);
  write("backgrnd.pcx", 320, 200, Solid(320, 200, BackgroundColour));
  write("enemy.pcx", EnemySide, EnemySide, Solid(EnemySide, EnemySide, EnemyColour));
  write("ebullet.pcx", 2, 4, Solid(2, 4, EnemyBulletColour));
  write("player.pcx", ShipSide, ShipSide, Solid(ShipSide, ShipSide, PlayerColour));
  write("pbullet.pcx", 2, 4, Solid(2, 4, PlayerBulletColour));
  write("explode.pcx", 8, 8 * ExplosionFrames, Solid(8, 8 * ExplosionFrames, ExplosionColour));
  write("menu.pcx", MenuWidth, MenuHeight, Solid(MenuWidth, MenuHeight, MenuColour));
  std::vector<uint8_t> arrow;
  for (int k = 0; k < ArrowFrames; ++k) {
    auto cell = Solid(ArrowSide, ArrowSide, uint8_t(ArrowColour + k));
    arrow.insert(arrow.end(), cell.begin(), cell.end());
  }
  write("arrow.pcx", ArrowSide, ArrowSide * ArrowFrames, arrow);
}

GameFolder::~GameFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void GameFolder::WriteLevel(uint16_t number, const Level& level) {
  std::vector<uint8_t> bytes;
  bytes.push_back(uint8_t(level.RandomShoot & 0xFF));
  bytes.push_back(uint8_t(level.RandomShoot >> 8));
  auto real = [&](double value) {
    Real48 r = EncodeReal48(value);
    bytes.insert(bytes.end(), r.Bytes, r.Bytes + 6);
  };
  real(level.EnemyXOffset);
  real(level.EnemyYOffset);
  for (const Enemy& e : level.Enemies) {
    real(e.X);
    real(e.Y);
  }
  fixture::WriteBytes((path_ / ("zklevel." + std::to_string(number))).string(), bytes);
}

void GameFolder::WritePicture(const std::string& name, uint16_t width, uint16_t height,
                              const std::vector<uint8_t>& pixels) {
  fixture::WritePcx((path_ / name).string(), width, height, pixels, FixturePalette());
}

void GameFolder::Remove(const std::string& name) { std::filesystem::remove(path_ / name); }

void GameFolder::MakeReadOnly(const std::string& name) {
  chmod((path_ / name).c_str(), 0444);
}

int GameFolder::Run(const std::vector<std::string>& script) {
  {
    std::ofstream out(path_ / "script.txt");
    for (const std::string& line : script) out << line << '\n';
  }
  // A program stuck in a loop without waits never uses up its script: bound the run.
  std::string command = "cd " + Quoted(path_.string()) + " && timeout 120 " + Quoted(ZKGAME_PATH) +
                        " --headless script.txt > stdout.txt 2> stderr.txt";
  int status = std::system(command.c_str());
  stdout_ = ReadWhole(path_ / "stdout.txt");
  stderr_ = ReadWhole(path_ / "stderr.txt");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Dump GameFolder::ReadDump(const std::string& name) const {
  std::string bytes = ReadWhole(path_ / name);
  if (bytes.size() != 64000 + 768) throw std::runtime_error("no dump " + name);
  return Dump{std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

std::vector<std::string> DumpEvery(const std::string& prefix, int stepMs, int totalMs) {
  std::vector<std::string> lines;
  for (int i = 0; i * stepMs < totalMs; ++i) {
    lines.push_back("dump " + DumpName(prefix, i));
    lines.push_back("wait " + std::to_string(stepMs));
  }
  return lines;
}

std::string DumpName(const std::string& prefix, int index) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", index);
  return prefix + number + ".bin";
}

}  // namespace gametest
