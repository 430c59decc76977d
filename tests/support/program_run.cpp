// The scratch folder, its fixture pictures and levels, the headless run of a built program and
// the reading back of what it left.
#include "program_run.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "machine/runtime.h"
#include "pcx_writer.h"

namespace runtest {

namespace {

// ReadText indexes this with colour - 1, so the order and the length of 48 must match the font
// strip: colour 1 reads as A, colour 27 as 0. There is no blank in it; a cell without a glyph
// reads as one.
const char* const Glyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789?!()@.:,/'-+";

// A file that cannot be opened gives an empty string rather than an error, so callers that must
// tell the difference check the size.
std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Single quotes keep the shell from expanding anything inside; the text itself must hold no single
// quote, which would end the quoting early.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

std::vector<uint8_t> FixturePalette() {
  std::vector<uint8_t> palette(768);
  for (int i = 0; i < 256; ++i)
    palette[size_t(i) * 3] = palette[size_t(i) * 3 + 1] = palette[size_t(i) * 3 + 2] = uint8_t(i);
  return palette;
}

std::vector<uint8_t> Solid(uint16_t width, uint16_t height, uint8_t colour) {
  return std::vector<uint8_t>(size_t(width) * height, colour);
}

// Pixels are stored row by row, so appending whole cells stacks them downwards. The font uses this
// with firstColour 1 and 48 frames, giving colours 1 to 48.
std::vector<uint8_t> Strip(uint16_t width, uint16_t height, uint16_t frames, uint8_t firstColour) {
  std::vector<uint8_t> strip;
  for (int k = 0; k < frames; ++k) {
    auto cell = Solid(width, height, uint8_t(firstColour + k));
    strip.insert(strip.end(), cell.begin(), cell.end());
  }
  return strip;
}

// Stops before the palette, whose bytes are colour components and could equal the wanted colour by
// chance.
bool Dump::Contains(uint8_t colour) const {
  for (size_t i = 0; i < 64000; ++i)
    if (Bytes[i] == colour) return true;
  return false;
}

std::string ReadText(const Dump& dump, int y, int* startX) {
  const int row = y + 3;  // inside the cell, clear of its edges
  auto glyphAt = [&](int x) -> int {
    uint8_t c = dump.Pixel(x, row);
    return c >= 1 && c <= FixtureGlyphs ? c - 1 : -1;
  };
  // Text may start at any column, so the first glyph is sought pixel by pixel and the 8-pixel
  // cells are counted from there. With no glyph in the row x0 ends at 320 and the text stays
  // empty.
  int x0 = 0;
  while (x0 < 320 && glyphAt(x0) < 0) ++x0;
  if (startX) *startX = x0 < 320 ? x0 : -1;
  std::string text;
  // Sampling 3 pixels into each cell; the bound keeps that sample on the screen row.
  for (int x = x0; x + 3 < 320; x += FixtureFontSize) {
    int g = glyphAt(x + 3);
    text += g >= 0 ? Glyphs[g] : ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<uint8_t> LevelBytes(const Level& level) {
  std::vector<uint8_t> bytes;
  bytes.push_back(uint8_t(level.RandomShoot & 0xFF));
  bytes.push_back(uint8_t(level.RandomShoot >> 8));
  // Six bytes hold fewer digits than a double, so a value such as 0.8 need not compare equal after
  // a round trip.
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
  return bytes;
}

Level ParseLevel(const std::vector<uint8_t>& bytes) {
  // A 14-byte head (a word and two reals), then 12 bytes an enemy: two enemies make 38 bytes.
  // Testing the minimum first keeps the unsigned subtraction from wrapping, and the whole check
  // keeps every read below in bounds.
  if (bytes.size() < 14 || (bytes.size() - 14) % 12 != 0)
    throw std::runtime_error("not a level file of " + std::to_string(bytes.size()) + " bytes");
  auto real = [&](size_t at) {
    Real48 r;
    std::copy(bytes.begin() + long(at), bytes.begin() + long(at) + 6, r.Bytes);
    return DecodeReal48(r);
  };
  Level level;
  level.RandomShoot = uint16_t(bytes[0] | bytes[1] << 8);
  level.EnemyXOffset = real(2);
  level.EnemyYOffset = real(8);
  for (size_t at = 14; at < bytes.size(); at += 12) level.Enemies.push_back({real(at), real(at + 6)});
  return level;
}

ScratchFolder::ScratchFolder(const std::string& prefix) : testsupport::ScratchFolder(prefix) {}

void ScratchFolder::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  fixture::WriteBytes((Path() / name).string(), bytes);
}

std::vector<uint8_t> ScratchFolder::ReadFile(const std::string& name) const {
  std::string bytes = ReadWhole(Path() / name);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool ScratchFolder::Exists(const std::string& name) const {
  return std::filesystem::exists(Path() / name);
}

void ScratchFolder::MakeReadOnly(const std::string& name) { chmod((Path() / name).c_str(), 0444); }

// Removing a file that is not there is no error.
void ScratchFolder::Remove(const std::string& name) { std::filesystem::remove(Path() / name); }

void ScratchFolder::WritePicture(const std::string& name, uint16_t width, uint16_t height,
                                 const std::vector<uint8_t>& pixels) {
  fixture::WritePcx((Path() / name).string(), width, height, pixels, FixturePalette());
}

void ScratchFolder::WriteGamePictures() {
  WritePicture("font.pcx", FixtureFontSize, FixtureFontSize * FixtureGlyphs,
               Strip(FixtureFontSize, FixtureFontSize, FixtureGlyphs, 1));
  WritePicture("backgrnd.pcx", 320, 200, Solid(320, 200, BackgroundColour));
  WritePicture("enemy.pcx", EnemySide, EnemySide, Solid(EnemySide, EnemySide, EnemyColour));
  WritePicture("ebullet.pcx", 2, 4, Solid(2, 4, EnemyBulletColour));
  WritePicture("player.pcx", ShipSide, ShipSide, Solid(ShipSide, ShipSide, PlayerColour));
  WritePicture("pbullet.pcx", 2, 4, Solid(2, 4, PlayerBulletColour));
  // All frames share one colour, so a test finds the explosion whichever frame is showing.
  WritePicture("explode.pcx", 8, 8 * ExplosionFrames,
               Solid(8, 8 * ExplosionFrames, ExplosionColour));
}

void ScratchFolder::WriteLevel(uint16_t number, const Level& level) {
  WriteFile("zklevel." + std::to_string(number), LevelBytes(level));
}

int ScratchFolder::Run(const std::string& program, const std::vector<std::string>& script,
                       const std::string& shellPrefix, const std::vector<std::string>& args) {
  {
    // The inner block closes the stream, so the script is fully written before the program reads
    // it.
    std::ofstream out(Path() / "script.txt");
    for (const std::string& line : script) out << line << '\n';
  }
  // The cd happens in the child shell, leaving the test's own working folder alone. shellPrefix
  // goes in unquoted so that the shell interprets it, and needs its own trailing separator or
  // space.
  std::string command = "cd " + Quoted(Path().string()) + " && " + shellPrefix + Quoted(program) +
                        " --headless script.txt";
  for (const std::string& arg : args) command += " " + Quoted(arg);
  command += " > stdout.txt 2> stderr.txt";
  int status = std::system(command.c_str());
  stdout_ = ReadWhole(Path() / "stdout.txt");
  stderr_ = ReadWhole(Path() / "stderr.txt");
  // system returns a wait status, from which the exit code has to be unpacked.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Dump ScratchFolder::ReadDump(const std::string& name) const {
  std::string bytes = ReadWhole(Path() / name);
  // A missing file arrives here as zero bytes and is caught too; the exact size is what lets Pixel
  // and Contains index without checks.
  if (bytes.size() != 64000 + 768) throw std::runtime_error("no dump " + name);
  return Dump{std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

std::vector<std::string> ScratchFolder::ReadScreen(const std::string& name) const {
  std::istringstream text(ReadWhole(Path() / name));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  lines.resize(25);
  return lines;
}

}  // namespace runtest
