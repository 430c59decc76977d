// The settings table is the one declaration of every host option and host.cfg key: each one a
// program offers is in its usage line, its --help and its manual page as built, each key in
// zk-host.cfg(5) and in a new host.cfg; an option the program does not offer is in none.
#include "host/settings_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host_test_util.h"

namespace host {
namespace {

// A name as the manual's roff source writes it.
std::string Roff(const std::string& name) {
  std::string out;
  for (char c : name) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

// The words of a text with one space between them.
std::string Words(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\n')
      out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  return out;
}

// The text between `from` and the next section heading.
std::string Section(const std::string& page, const std::string& from) {
  size_t at = page.find(from);
  if (at == std::string::npos) return "";
  size_t end = page.find("\n.SH ", at + from.size());
  return page.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(SettingsTable, EveryOptionAndKeyIsInTheHelpAndTheManualPages) {
#if defined(ZKGAME_PATH) && defined(ZKEDIT_PATH)
  const std::string man = std::string(ZK_BUILD_DIR) + "/packaging/man/";
  if (!std::filesystem::exists(man + "zkgame.6")) GTEST_SKIP() << "the manual pages are not built";
  hosttest::TempDir dir;
  const struct {
    const char* Path;
    ProgramInfo Info;
  } programs[] = {
      {ZKGAME_PATH, {.Name = "zkgame", .Version = "", .Close = CloseAction::Quit,
                     .LevelFile = "zklevel.1"}},
      {ZKEDIT_PATH, {.Name = "zkedit", .Version = "", .Close = CloseAction::Escape,
                     .OpenLevelKeys = ""}},
  };
  for (const auto& [path, info] : programs) {
    SCOPED_TRACE(info.Name);
    hosttest::Result help = hosttest::Run({path, "--help"}, dir.Path().string());
    ASSERT_EQ(help.Status, 0);
    std::string usage = help.Out.substr(0, help.Out.find("\n\n"));
    std::string page = hosttest::ReadText(man + info.Name + ".6");
    std::string synopsis = Section(page, ".SH SYNOPSIS"), options = Section(page, ".SH OPTIONS");
    for (const HostOption& option : HostOptions()) {
      SCOPED_TRACE(option.Name);
      const std::string name = option.Name, line = "\n  " + name;
      bool offered = Offers(info, option);
      EXPECT_EQ(usage.find("[" + name) != std::string::npos ||
                    usage.find("| " + name) != std::string::npos,
                offered);
      EXPECT_EQ(help.Out.find(line + " ") != std::string::npos ||
                    help.Out.find(line + "\n") != std::string::npos ||
                    help.Out.find(", " + name + " ") != std::string::npos,
                offered);
      EXPECT_EQ(synopsis.find("\\fB" + Roff(name) + "\\fR") != std::string::npos, offered);
      EXPECT_EQ(options.find(".TP\n\\fB" + Roff(name) + "\\fR") != std::string::npos ||
                    options.find(", \\fB" + Roff(name) + "\\fR") != std::string::npos,
                offered);
      if (offered && option.Help) {  // its help line, however the lines were broken
        EXPECT_NE(Words(help.Out).find(Words(option.Help)), std::string::npos);
      }
    }
  }
  std::string settings = Section(hosttest::ReadText(man + "zk-host.cfg.5"), ".SH SETTINGS");
  HostSettings all;
  all.X = all.Y = all.Width = all.Height = all.Display = 1;
  for (const SettingKey& key : SettingKeys()) {
    SCOPED_TRACE(key.Name);
    EXPECT_NE(settings.find(".TP\n.B " + Roff(key.Name) + "\n"), std::string::npos);
    EXPECT_NE(FormatHostSettings(all).find("\n" + std::string(key.Name) + " = "),
              std::string::npos);
    // Its default, where it has one, is a value it takes.
    if (!DefaultValue(key).empty()) {
      EXPECT_EQ(CheckValue(key, DefaultValue(key)), "");
    }
  }
#else
  GTEST_SKIP() << "the programs are not built";
#endif
}

// The README's table of host options names each option of the table, and no other.
TEST(SettingsTable, TheReadmeTableNamesEveryOption) {
  std::string readme = hosttest::ReadText(std::string(ZK_SOURCE_DIR) + "/README.md");
  size_t start = readme.find("| option |");
  ASSERT_NE(start, std::string::npos);
  std::string table = readme.substr(start, readme.find("\n\n", start) - start);
  size_t rows = 0;
  for (size_t at = 0; (at = table.find("\n| `", at)) != std::string::npos; at++) rows++;
  size_t named = 0;
  for (const HostOption& option : HostOptions()) {
    SCOPED_TRACE(option.Name);
    std::string shown = std::string("`") + option.Name + (option.Value ? " " : "") +
                        (option.Value ? option.Value : "") + "`";
    EXPECT_NE(table.find(shown), std::string::npos);
    // The first of a row's names starts the row.
    named += table.find("\n| " + shown) != std::string::npos ||
             (option.Alias && table.find("\n| `" + std::string(option.Alias) + "`") !=
                                  std::string::npos);
  }
  EXPECT_EQ(named, rows);
}

// The README's table of options and docs/platform.md's usage line are what zkman makes from
// the table now, so that a new option needs no row written by hand.
TEST(SettingsTable, TheDocsShowTheTableAsItIs) {
#ifdef ZKMAN_PATH
  hosttest::TempDir dir;
  for (const char* doc : {"README.md", "docs/platform.md"}) {
    SCOPED_TRACE(doc);
    const std::string committed = hosttest::ReadText(std::string(ZK_SOURCE_DIR) + "/" + doc);
    const std::filesystem::path copy = dir.Path() / std::filesystem::path(doc).filename();
    std::filesystem::copy_file(std::string(ZK_SOURCE_DIR) + "/" + doc, copy,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(hosttest::Run({ZKMAN_PATH, "--docs", copy.string()}, dir.Path().string()).Status,
              0);
    const std::string made = hosttest::ReadText(copy.string());
    size_t at = 0;
    while (at < made.size() && at < committed.size() && made[at] == committed[at]) at++;
    at = committed.rfind('\n', at) + 1;
    EXPECT_TRUE(made == committed)
        << "differs from the line \"" << committed.substr(at, committed.find('\n', at) - at)
        << "\" on: run make docs after changing the settings table or the layouts";
  }
#else
  GTEST_SKIP() << "zkman is not built";
#endif
}

}  // namespace
}  // namespace host
