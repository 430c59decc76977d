// The editor's scratch folder and run of zkedit, the files it wrote, and its script pieces.
#include "edit_run.h"

#include <algorithm>
#include <set>

namespace edittest {

namespace {

// Builds zkedit scripts as plain lists of lines, runs them in a scratch folder and lists what the
// run left there. The form and tap helpers each return such a list, so pieces can be joined in
// playing order before a single run. The names here are left out of that listing.
const std::set<std::string> Fixtures = {"font.pcx",   "backgrnd.pcx", "enemy.pcx",
                                        "ebullet.pcx", "player.pcx",  "pbullet.pcx",
                                        "explode.pcx", "script.txt",  "stdout.txt",
                                        "stderr.txt"};

// The form a function key opens, answered with a number and Enter.
std::vector<std::string> NumberForm(const char* key, const std::string& number) {
  std::vector<std::string> lines = {std::string("tap ") + key};
  // An empty number leaves only the key and Enter; "5" under F6 gives "tap F6", "type 5", "tap
  // Return".
  if (!number.empty()) lines.push_back("type " + number);
  lines.push_back("tap Return");
  return lines;
}

}  // namespace

Level SavedList(const std::vector<Enemy>& list) {
  Level level;
  // {{2, 0}, {1, 0}} is stored as {1, 0}, {2, 0}, so the list's tail comes first.
  level.Enemies.assign(list.rbegin(), list.rend());
  return level;
}

EditFolder::EditFolder() : ScratchFolder("zkedit-test") { WriteGamePictures(); }

std::vector<std::string> EditFolder::WrittenFiles() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Path())) {
    std::string name = entry.path().filename().string();
    // The extensions match anywhere in the name, so "s.bin" is skipped but "zklevel.0.save" is
    // listed.
    if (!Fixtures.count(name) && name.find(".bin") == std::string::npos &&
        name.find(".txt") == std::string::npos && name.find(".png") == std::string::npos)
      names.push_back(name);
  }
  // Directory order is unspecified, and tests compare whole lists; "zklevel.0.2.save" sorts before
  // "zklevel.0.save".
  std::sort(names.begin(), names.end());
  return names;
}

int EditFolder::Run(const std::vector<std::string>& script, const std::string& shellPrefix) {
  return ScratchFolder::Run(ZKEDIT_PATH, script, shellPrefix);
}

std::vector<std::string> SaveAs(const std::string& number) { return NumberForm("F6", number); }

std::vector<std::string> OpenNumber(const std::string& number) { return NumberForm("F5", number); }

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
