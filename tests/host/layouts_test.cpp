// Keyboard layouts: our US table is the BIOS's own, the other tables give the characters of
// their keys, scripts type through them and name characters on presses, and the live hosts'
// keys carry the desktop's text for them.
#include "host/layouts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../pc/fake_host.h"
#include "host/keys.h"
#include "host/live_typing.h"
#include "host/script.h"
#include "pc/pc.h"

namespace {

using host::FindLayout;
using host::LayoutState;

constexpr uint16_t kLeftShift = 225, kRightAlt = 230, kLeftCtrl = 224, kLeftAlt = 226,
                   kCapsLock = 57;

// The words the BIOS stored for the presses handed to it, as the fake host hands them.
class BiosTableMatch : public pctest::MachineTest {};

// The live hosts hand the machine nothing of their own where the US table gives what the
// BIOS gives: so the two must agree on every key of the typing block in every shift state.
TEST_F(BiosTableMatch, UsTableIsTheBiosOwn) {
  const std::vector<std::vector<uint16_t>> states = {
      {}, {kLeftShift}, {kCapsLock}, {kCapsLock, kLeftShift}, {kLeftCtrl}};
  for (const auto& state : states) {
    for (uint16_t usage = 0; usage < 256; usage++) {
      if (!host::IsTypingUsage(usage)) continue;
      SCOPED_TRACE(std::to_string(usage) + " in state " + std::to_string(state.size()));
      SetUp();
      LayoutState us(FindLayout("us"));
      int64_t t = 0;
      for (uint16_t key : state) {
        host.Key(t += 100, key, true);
        us.Key(key, true);
        if (key == kCapsLock) host.Key(t += 10, key, false), us.Key(key, false);
      }
      const int16_t expected = us.TableCharacter(usage);
      host.Tap(t += 100, usage);
      for (uint16_t key : state)
        if (key != kCapsLock) host.Key(t += 100, key, false);
      pc::Delay((t + 100) * pctest::kMs);
      if (expected == pc::kBiosTable) continue;
      pc::Registers r;
      r.ax = 0x0100;
      pc::Interrupt(0x16, r);
      ASSERT_FALSE(r.carry) << "no word stored";
      r.ax = 0;
      pc::Interrupt(0x16, r);
      EXPECT_EQ(int16_t(r.ax & 0xFF), expected);
    }
  }
}

TEST(Layouts, CharactersOfTheirKeys) {
  struct Case {
    const char* Layout;
    std::vector<uint16_t> Held;  // Caps Lock is pressed and let go, the rest stay down
    uint16_t Usage;
    int16_t Table;  // from the table alone
    int16_t Handed;  // what a press hands the machine
  };
  const int16_t bios = pc::kBiosTable, none = pc::kNoCharacter;
  const Case cases[] = {
      {"de", {}, 28, 'z', 'z'},                  // the key at US Y
      {"de", {}, 29, 'y', 'y'},                  // the key labelled Y
      {"de", {kLeftShift}, 29, 'Y', 'Y'},
      {"de", {}, 4, 'a', bios},                  // the BIOS gives the same
      {"de", {}, 48, '+', '+'},
      {"de", {kLeftShift}, 48, '*', '*'},
      {"de", {kLeftShift}, 31, '"', '"'},
      {"de", {}, 47, 0x81, 0x81},                // u umlaut
      {"de", {kCapsLock}, 47, 0x9A, 0x9A},       // its capital with Caps Lock
      {"de", {kCapsLock, kLeftShift}, 47, 0x81, 0x81},
      {"de", {}, 45, 0xE1, 0xE1},                // sharp s
      {"de", {kRightAlt}, 20, '@', '@'},
      {"de", {kRightAlt}, 8, none, none},        // the euro sign: not in code page 437
      {"de", {kLeftShift}, 32, none, none},      // the section sign is a control code there
      {"de", {kRightAlt}, 22, bios, bios},       // AltGr without a character is Alt
      {"de", {kLeftAlt}, 28, bios, bios},
      {"de", {kLeftCtrl}, 28, 0x1A, 0x1A},       // Ctrl+Z where the layout has its Z
      {"fr", {}, 30, '&', '&'},
      {"fr", {kLeftShift}, 30, '1', '1'},        // digits with Shift
      {"fr", {kCapsLock}, 30, '&', '&'},         // Caps Lock leaves the digit row alone
      {"fr", {}, 20, 'a', 'a'},
      {"fr", {}, 51, 'm', 'm'},
      {"fr", {}, 31, 0x82, 0x82},                // e acute
      {"fr", {kRightAlt}, 39, '@', '@'},
      {"uk", {kLeftShift}, 31, '"', '"'},
      {"uk", {kLeftShift}, 32, 0x9C, 0x9C},      // the pound sign
      {"uk", {}, 49, '#', '#'},
      {"uk", {kLeftShift}, 52, '@', '@'},
      {"us", {kLeftShift}, 52, '"', bios},       // us hands nothing of its own
      {"us", {kRightAlt}, 20, bios, bios},       // Right Alt is Alt there
      {"de", {}, 40, bios, bios},                // Return is not the layout's
      {"de", {}, 100, '<', '<'},                 // the ISO key left of Y
      {"de", {kLeftShift}, 100, '>', '>'},
      {"de", {kRightAlt}, 100, '|', '|'},
      {"fr", {}, 100, '<', '<'},
      {"uk", {kLeftShift}, 100, '|', bios},
      {"us", {}, 100, '\\', bios},              // the BIOS's own character for 56h
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Layout) + " " + std::to_string(c.Usage) + " held " +
                 std::to_string(c.Held.size()));
    LayoutState s(FindLayout(c.Layout));
    for (uint16_t key : c.Held) {
      s.Key(key, true);
      if (key == kCapsLock) s.Key(key, false);
    }
    EXPECT_EQ(s.TableCharacter(c.Usage), c.Table);
    EXPECT_EQ(s.Character(c.Usage), c.Handed);
  }
  EXPECT_EQ(FindLayout("DE"), FindLayout("de"));
  EXPECT_EQ(FindLayout("gb"), nullptr);
  EXPECT_EQ(FindLayout(""), nullptr);
}

TEST(Layouts, CodePageAndUtf8) {
  EXPECT_EQ(host::Cp437Of(U'a'), 'a');
  EXPECT_EQ(host::Cp437Of(U'\u00e4'), 0x84);
  EXPECT_EQ(host::Cp437Of(U'\u00a0'), 0xFF);
  EXPECT_EQ(host::Cp437Of(U'\u20ac'), pc::kNoCharacter);  // euro
  EXPECT_EQ(host::Cp437Of(U'\u00a7'), pc::kNoCharacter);  // section sign
  EXPECT_EQ(host::Cp437Of(U'\t'), pc::kNoCharacter);
  EXPECT_EQ(host::Cp437Of(0x7F), pc::kNoCharacter);
  for (int b = 0x20; b < 0x100; b++) {
    if (b == 0x7F) continue;
    const char32_t u = host::UnicodeOfCp437(uint8_t(b));
    EXPECT_EQ(host::Cp437Of(u), b);
    EXPECT_EQ(host::OneCodePoint(host::Utf8Of(u)), u);
  }
  EXPECT_EQ(host::OneCodePoint("\xE2\x82\xAC"), U'\u20ac');
  EXPECT_FALSE(host::OneCodePoint(""));
  EXPECT_FALSE(host::OneCodePoint("ab"));
  EXPECT_FALSE(host::OneCodePoint("Dead"));
  EXPECT_FALSE(host::OneCodePoint("\xC3"));          // cut short
  EXPECT_FALSE(host::OneCodePoint("\xC0\xA1"));      // overlong
  EXPECT_FALSE(host::OneCodePoint("\xED\xA0\x80"));  // a surrogate
}

// What a script's presses give: a usage and a character each.
std::string Presses(const std::string& text) {
  std::string out;
  for (const host::ScriptCommand& c : host::ScriptCommands(host::ParseScript(text))) {
    if (c.What != host::ScriptCommand::Press) continue;
    out += std::to_string(c.Usage);
    if (c.Character == pc::kNoCharacter) out += "=none";
    else if (c.Character != pc::kBiosTable) out += "=" + std::to_string(c.Character);
    out += ' ';
  }
  return out;
}

TEST(LayoutScripts, LayoutLinesAndNamedCharacters) {
  struct Case {
    const char* Text;
    const char* Presses;
  } cases[] = {
      {"type yz\n", "28 29 "},                          // no layout: the US positions
      {"layout de\ntype yz\n", "29=121 28=122 "},
      {"layout de\ntap Y\n", "28=122 "},                // the key at US Y types z
      {"layout de\ntype Y+1\n", "225 29=89 48=43 30 "},
      {"layout de\ntype @\n", "230 20=64 "},            // AltGr is Right Alt
      {"layout de\ntype \xC3\xA4\n", "52=132 "},        // a umlaut
      {"layout fr\ntype 12a\n", "225 30=49 225 31=50 20=97 "},  // digits with Shift
      {"layout uk\ntype \xC2\xA3#\n", "225 32=156 49=35 "},
      {"layout de\nlayout us\ntype yz\n", "28 29 "},      // us is the BIOS's own again
      {"layout de\npress Left Shift\npress Z\n", "225 29=89 "},  // Shift held across lines
      {"press Z \"y\"\n", "29=121 "},
      {"press 3 \"#\" # a comment after it\n", "32=35 "},
      {"press ' \"\"\"\n", "52=34 "},
      {"press Z \"\"\n", "29=none "},
      {"press Z \"\xC3\xA4\"\n", "29=132 "},
      {"layout de\npress Y \"y\"\n", "28=121 "},       // a named character wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Presses(c.Text), c.Presses);
  }
}

TEST(LayoutScripts, Errors) {
  struct Case {
    const char* Text;
    int Line;
    const char* Words;
  } cases[] = {
      {"wait 1\nlayout xx\n", 2, host::LayoutNames()},
      {"layout\n", 1, "layout"},
      {"layout de\ntype \xE2\x82\xAC\n", 2, "de layout"},  // no key gives a euro the machine shows
      {"layout de\ntype \xC2\xA3\n", 2, "de layout"},      // the pound sign: no key of the table
      {"press Z \"ab\"\n", 1, "one character"},
      {"press Z \"y\n", 1, "one character"},
      {"press Z \"\xE2\x82\xAC\"\n", 1, "code page 437"},
      {"press F1 \"a\"\n", 1, "give a character"},
      {"press \"a\"\n", 1, "key name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      host::ParseScript(c.Text);
      ADD_FAILURE() << "no error";
    } catch (const host::ScriptError& e) {
      EXPECT_EQ(e.Line, c.Line);
      EXPECT_NE(std::string(e.what()).find(c.Words), std::string::npos) << e.what();
    }
  }
}

// Every character a layout's table has that the machine can show: `type` finds its keys, and
// the presses carry it (or leave it to the BIOS's table where that gives the same).
TEST(LayoutScripts, TypeTypesEveryCharacterOfTheTable) {
  // Every layout of ours but the US one, which is the BIOS's own table.
  std::vector<std::string> names;
  for (std::string_view rest = host::LayoutNames(); !rest.empty();) {
    const size_t comma = rest.find(", ");
    names.emplace_back(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
  }
  ASSERT_GE(names.size(), 4u);
  for (const std::string& name : names) {
    if (name == "us") continue;
    const host::Layout* layout = FindLayout(name);
    for (int i = 0; i < layout->Count; i++) {
      for (char32_t c : {layout->Keys[i].Plain, layout->Keys[i].Shifted, layout->Keys[i].AltGr}) {
        const int16_t byte = c ? host::Cp437Of(c) : pc::kNoCharacter;
        if (byte == pc::kNoCharacter) continue;
        SCOPED_TRACE(std::string(name) + " " + host::Utf8Of(c));
        host::Script s = host::ParseScript(std::string("layout ") + name + "\ntype " +
                                           host::Utf8Of(c) + "\n");
        LayoutState us(FindLayout("us"));
        int16_t typed = pc::kNoCharacter - 1;
        for (const host::ScriptCommand& k : host::ScriptCommands(s)) {
          if (k.What == host::ScriptCommand::Release) us.Key(k.Usage, false);
          if (k.What != host::ScriptCommand::Press) continue;
          if (!host::IsTypingUsage(k.Usage)) {
            us.Key(k.Usage, true);
            continue;
          }
          typed = k.Character == pc::kBiosTable ? us.TableCharacter(k.Usage) : k.Character;
        }
        EXPECT_EQ(typed, byte);
      }
    }
  }
}

// Every character the machine can be given survives the recording's `press KEY "c"` line,
// quotes and #s among them, and so does a press that gives none.
TEST(LayoutScripts, RecordedCharactersReadBackTheSame) {
  const std::string path = ::testing::TempDir() + "layouts_record.txt";
  std::vector<int16_t> given = {pc::kNoCharacter};
  for (int b = 0x20; b < 0x100; b++)
    if (b != 0x7F) given.push_back(int16_t(b));
  {
    host::Recorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(path, 0, error)) << error;
    int64_t t = 0;
    for (int16_t c : given) {
      recorder.Key({t += 1'000'000, 52, true, c});  // the ' key, for a quote beside quotes
      recorder.Key({t += 1'000'000, 52, false});
    }
    ASSERT_TRUE(recorder.End(t, error)) << error;
  }
  host::Script s = host::LoadScript(path);
  std::vector<int16_t> read;
  for (const host::ScriptCommand& c : host::ScriptCommands(s))
    if (c.What == host::ScriptCommand::Press) read.push_back(c.Character);
  EXPECT_EQ(read, given);
  std::remove(path.c_str());
}

// The keys a live host hands on, read back from its input queue.
std::string Taken(host::LiveInput& input) {
  std::string out;
  while (std::optional<pc::KeyEvent> e = input.Take(0, 1'000'000'000)) {
    out += (e->down ? "+" : "-") + std::to_string(e->usage);
    if (e->character == pc::kNoCharacter) out += "=none";
    else if (e->character != pc::kBiosTable) out += "=" + std::to_string(e->character);
    out += ' ';
  }
  return out;
}

TEST(LiveTyping, DesktopTextGivesTheCharacters) {
  host::LiveInput input(host::CloseAction::Quit, nullptr);
  host::LiveTyping typing(input, nullptr);
  ASSERT_TRUE(typing.WantsText());
  const host::DesktopModifiers none{}, altGr{false, false, true, U'q'};
  typing.Key(29, true, 1, {false, false, false, U'y'});
  typing.Text("y");  // the key labelled Y on a German keyboard
  typing.Key(29, false, 2, none);
  typing.Key(4, true, 3, none);
  typing.Text("a");  // as the BIOS's own table: nothing of its own
  typing.Key(53, true, 4, none);
  typing.Flush();  // a dead key: no text
  typing.Key(4, true, 5, none);
  typing.Text("\xC3\xA2");  // what the dead key made of the next
  typing.Key(20, true, 6, altGr);
  typing.Text("@");
  typing.Key(20, true, 7, altGr);
  typing.Text("q");  // Right Alt that types the key's own letter is Alt
  typing.Key(28, true, 8, {true, false, false, U'z'});  // Ctrl: no text comes
  typing.Key(226, true, 9, none);
  typing.Key(28, true, 10, {false, true, false, U'z'});  // Alt
  typing.Key(8, true, 11, none);
  typing.Text("\xE2\x82\xAC");  // the euro sign: dropped
  typing.Text("x");  // text with no press waiting: the desktop's own repeat
  typing.Key(79, true, 12, none);  // Right arrow
  typing.Flush();
  EXPECT_EQ(Taken(input),
            "+29=121 -29 +4 +53=none +4=131 +20=64 +20 +28=26 +226 +28 +8=none +79 ");
}

TEST(LiveTyping, PageTextAndChosenLayout) {
  host::LiveInput input(host::CloseAction::Quit, nullptr);
  host::LiveTyping page(input, nullptr);
  page.Key(48, true, 1, {}, std::string_view("+"));
  page.Key(53, true, 2, {}, std::string_view("Dead"));
  page.Key(20, true, 3, {true, false, true, 0}, std::string_view("@"));  // AltGr as Ctrl+Alt
  page.Key(28, true, 4, {true, false, false, 0}, std::string_view("z"));
  EXPECT_EQ(Taken(input), "+48=43 +53=none +20=64 +28=26 ");

  host::LiveTyping de(input, FindLayout("de"));
  EXPECT_FALSE(de.WantsText());
  de.Key(kLeftShift, true, 1, {});
  de.Key(48, true, 2, {});
  de.Key(kLeftShift, false, 3, {});
  de.Key(29, true, 4, {});
  EXPECT_EQ(Taken(input), "+225 +48=42 -225 +29=121 ");

  host::LiveTyping us(input, FindLayout("us"));
  us.Key(29, true, 1, {});
  us.Key(52, true, 2, {});
  EXPECT_EQ(Taken(input), "+29 +52 ");
}

}  // namespace
