// The scratch folder, its fixture pictures, levels and settings, and the headless run of zkedit.
#include "edit_run.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "../support/pcx_writer.h"
#include "machine/runtime.h"

namespace edittest {

namespace {

const char* const Glyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789?!()@.:,/'-+";
const std::set<std::string> Fixtures = {"font.pcx",   "backgrnd.pcx", "enemy.pcx",
                                        "ebullet.pcx", "player.pcx",  "pbullet.pcx",
                                        "explode.pcx", "script.txt",  "stdout.txt",
                                        "stderr.txt"};

std::vector<uint8_t> Solid(uint16_t width, uint16_t height, uint8_t colour) {
  return std::vector<uint8_t>(size_t(width) * height, colour);
}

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

std::vector<uint8_t> LevelBytes(const Level& level) {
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
  return bytes;
}

Level ParseLevel(const std::vector<uint8_t>& bytes) {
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

Level SavedList(const std::vector<Enemy>& list) {
  Level level;
  level.Enemies.assign(list.rbegin(), list.rend());
  return level;
}

EditFolder::EditFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zkedit-test-XXXXXX").string();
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
  write("ebullet.pcx", 2, 4, Solid(2, 4, 61));
  write("player.pcx", 16, 16, Solid(16, 16, 62));
  write("pbullet.pcx", 2, 4, Solid(2, 4, 63));
  write("explode.pcx", 8, 64, Solid(8, 64, 64));
}

EditFolder::~EditFolder() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void EditFolder::WriteLevel(uint16_t number, const Level& level) {
  WriteFile("zklevel." + std::to_string(number), LevelBytes(level));
}

void EditFolder::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  fixture::WriteBytes((path_ / name).string(), bytes);
}

std::vector<uint8_t> EditFolder::ReadFile(const std::string& name) const {
  std::string bytes = ReadWhole(path_ / name);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool EditFolder::Exists(const std::string& name) const {
  return std::filesystem::exists(path_ / name);
}

void EditFolder::MakeReadOnly(const std::string& name) { chmod((path_ / name).c_str(), 0444); }

std::vector<std::string> EditFolder::WrittenFiles() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    std::string name = entry.path().filename().string();
    if (!Fixtures.count(name) && name.find(".bin") == std::string::npos &&
        name.find(".txt") == std::string::npos && name.find(".png") == std::string::npos)
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

int EditFolder::Run(const std::vector<std::string>& script, const std::string& shellPrefix) {
  {
    std::ofstream out(path_ / "script.txt");
    for (const std::string& line : script) out << line << '\n';
  }
  std::string command = "cd " + Quoted(path_.string()) + " && " + shellPrefix + Quoted(ZKEDIT_PATH) +
                        " --headless script.txt > stdout.txt 2> stderr.txt";
  int status = std::system(command.c_str());
  stdout_ = ReadWhole(path_ / "stdout.txt");
  stderr_ = ReadWhole(path_ / "stderr.txt");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Dump EditFolder::ReadDump(const std::string& name) const {
  std::string bytes = ReadWhole(path_ / name);
  if (bytes.size() != 64000 + 768) throw std::runtime_error("no dump " + name);
  return Dump{std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

std::vector<std::string> EditFolder::ReadScreen(const std::string& name) const {
  std::istringstream text(ReadWhole(path_ / name));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  lines.resize(25);
  return lines;
}

std::vector<std::string> SaveAs(const std::string& number) {
  std::vector<std::string> lines = {"tap F6"};
  if (!number.empty()) lines.push_back("type " + number);
  lines.push_back("tap Return");
  return lines;
}

std::vector<std::string> OpenNumber(const std::string& number) {
  std::vector<std::string> lines = {"tap F5"};
  if (!number.empty()) lines.push_back("type " + number);
  lines.push_back("tap Return");
  return lines;
}

std::vector<std::string> Script(std::initializer_list<std::vector<std::string>> pieces) {
  std::vector<std::string> lines;
  for (const auto& piece : pieces) lines.insert(lines.end(), piece.begin(), piece.end());
  return lines;
}

std::vector<std::string> Taps(std::initializer_list<const char*> keys) {
  std::vector<std::string> lines;
  for (const char* key : keys) lines.push_back(std::string("tap ") + key);
  return lines;
}

}  // namespace edittest
