// A script's shots, screens and dumps never write the program's own files, as the program's
// description names them: by pattern, case ignored, in any folder.
#include <gtest/gtest.h>

#include <string>

#include "host/script.h"

namespace {

bool Refused(const std::string& line, const char* const* own) {
  try {
    host::ParseScript(line + "\n", own);
    return false;
  } catch (const host::ScriptError&) {
    return true;
  }
}

TEST(ProgramFiles, AScriptWritesNoneOfTheProgramsOwnFiles) {
  static const char* const kOwn[] = {"*.pcx", "zklevel.*", "settings.cfg", nullptr};
  const struct {
    const char* Line;
    bool Refused;
  } cases[] = {
      {"shot menu.pcx", true},        {"dump dir/MENU.PCX", true}, {"screen zklevel.3", true},
      {"shot zklevel.3.save", true},  {"dump Settings.CFG", true}, {"shot menu.png", false},
      {"dump settings.cfg.bak", false}, {"shot pcx", false},       {"screen zklevel", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Refused(c.Line, kOwn), c.Refused) << c.Line;
  // A program that names none: every name is the script's.
  EXPECT_FALSE(Refused("shot menu.pcx", nullptr));
}

}  // namespace
