// The two tables of settings_table.h and what is read straight off them: values checked, the
// usage line and --help's option lines. The manual paragraphs are plain text: *word* is set in
// bold, _word_ in italics and a word that starts with -- is an option, in bold.
#include "host/settings_table.h"

#include <algorithm>
#include <type_traits>

#include "host/host_args.h"
#include "host/host_settings.h"
#include "host/layouts.h"
#include "host/scaling.h"

// The manual's paragraphs are for the pages zkman makes; the browser's module, which has no
// manual, leaves them out.
#ifdef __EMSCRIPTEN__
#define ZK_MANUAL(text) nullptr
#else
// In the browser build the argument is dropped before it is compiled, so it may name something
// that does not exist there, as kKeyboardManual does not. Code that reads Manual has to allow for
// null.
#define ZK_MANUAL(text) text
#endif

namespace host {

namespace {

// Positions may be negative (a display left of or above the first); X counts in 16 bits.
constexpr int kFar = 32767;
// The largest window: larger than any display, smaller than what X or a GPU's texture refuse.
constexpr int kMaxWindow = 16384;

// std::stoi throws on text that does not start with a number or does not fit an int, and ignores
// what follows the digits ("12ab" is 12). CheckValue therefore tests the form and the length
// before it calls this.
int ToInt(std::string_view v) { return std::stoi(std::string(v)); }
// Any other word is false, a mistyped one too, and case counts: "Yes" reads as no. Only CheckValue
// tells a real "off" from a mistake.
bool ToFlag(std::string_view v) { return v == "yes" || v == "true" || v == "on" || v == "1"; }

// The types of field a key may be, as the file writes them and reads them back: a Number is
// an int, or an optional one where none means the window chooses; a field of another type
// does not compile until it is added here.
template <typename T>
std::string Text(const T& v) {
  // An unset optional number becomes the empty text. That does not go back through Read:
  // CheckValue calls it no number and std::stoi throws on it.
  if constexpr (std::is_same_v<T, std::optional<int>>) return v ? std::to_string(*v) : "";
  else if constexpr (std::is_same_v<T, int>) return std::to_string(v);
  else if constexpr (std::is_same_v<T, bool>) return v ? "yes" : "no";
  else if constexpr (std::is_same_v<T, ScaleMode>) return ScaleModeName(v);
  else if constexpr (std::is_same_v<T, Aspect>) return AspectName(v);
  else static_assert(sizeof(T) == 0, "a key's field of a type the table does not know");
}
// The reverse of Text, for values CheckValue has already accepted. The results of the parse
// functions are dereferenced at once, so each word in a key's Choices must also be one that its
// parse function knows.
template <typename T>
void Read(std::string_view v, T& into) {
  // One branch serves both number types, because assigning an int to an optional gives it a value.
  // Reading can set such a field but never unset it. The assertion in the last branch depends on
  // T, so it fires only when a type without a branch is used.
  if constexpr (std::is_same_v<T, std::optional<int>> || std::is_same_v<T, int>) into = ToInt(v);
  else if constexpr (std::is_same_v<T, bool>) into = ToFlag(v);
  else if constexpr (std::is_same_v<T, ScaleMode>) into = *ParseScaleMode(v);
  else if constexpr (std::is_same_v<T, Aspect>) into = *ParseAspect(v);
  else static_assert(sizeof(T) == 0, "a key's field of a type the table does not know");
}

// The field is a template argument, so the two lambdas need no capture, and the field's own type
// picks the branch in Text and Read. A row in kKeys thus names its field once for both directions.
template <auto Field>
constexpr SettingField Bind() {
  return {[](const HostSettings& s) { return Text(s.*Field); },
          [](HostSettings& s, std::string_view v) { Read(v, s.*Field); }};
}

// Rows are positional. The two numbers are the inclusive range and count for Number keys only, so
// flags and choices put 0 there. Choices are whole words parted by bars, which CheckValue, Words
// and the usage line all split or print as they stand. The order of the rows is the order in which
// RememberedKeyNames lists them. The ValueType must suit the bound field: CheckValue goes by the
// one, Read by the other.
const SettingKey kKeys[] = {
    {"width", ValueType::Number, kMinWindowWidth, kMaxWindow, nullptr, true,
     ZK_MANUAL("The window's inner width in pixels when it is neither maximised nor on the full "
               "screen. Without it the window is 960 pixels wide, or 640 on a display smaller "
               "than 1280 by 900. A window larger than its display is made to fit it."),
     Bind<&HostSettings::Width>()},
    {"height", ValueType::Number, kMinWindowHeight, kMaxWindow, nullptr, true,
     ZK_MANUAL("The window's inner height: without it 720 (600 with square pixels), or 480 (400) "
               "on a display smaller than 1280 by 900."),
     Bind<&HostSettings::Height>()},
    {"x", ValueType::Number, -kFar, kFar, nullptr, true,
     ZK_MANUAL("Where the window's frame's left edge is, in the desktop's coordinates (negative "
               "on a display left of the first). Without *x* and *y* the window opens in the "
               "middle of its display; a window whose top edge would lie off every display opens "
               "there too, and one that reaches past its display's edge is moved onto it."),
     Bind<&HostSettings::X>()},
    {"y", ValueType::Number, -kFar, kFar, nullptr, true,
     ZK_MANUAL("Where the window's frame's top edge is (negative on a display above the first)."),
     Bind<&HostSettings::Y>()},
    {"display", ValueType::Number, 1, kMaxDisplays, nullptr, true,
     ZK_MANUAL("The display the window and the full screen are on, counting from 1. A display "
               "that is not there (any more) means the first."),
     Bind<&HostSettings::Display>()},
    {"fullscreen", ValueType::Flag, 0, 0, nullptr, true,
     ZK_MANUAL("Start on the full screen (Alt+Enter or the window manager's own key toggles "
               "it), over the normal window of *width*, *height*, *x* and *y*."),
     Bind<&HostSettings::Fullscreen>()},
    {"maximised", ValueType::Flag, 0, 0, nullptr, true,
     ZK_MANUAL("Start maximised; the size and place above are then the window's beneath it, "
               "which un-maximising brings back."),
     Bind<&HostSettings::Maximised>()},
    {"scale", ValueType::Choice, 0, 0, "sharp|integer|nearest", false,
     ZK_MANUAL("How the 320×200 picture is enlarged to the window, keeping its shape. *sharp*: "
               "by the largest whole factor with nearest neighbour, then smoothly to the "
               "window's size, so every row and column is as big as the next and edges stay "
               "crisp; *integer*: rows by a whole factor, the width 4:3 to the nearest pixel; "
               "*nearest*: plain nearest neighbour (rows may differ by one screen pixel)."),
     Bind<&HostSettings::Scale>()},
    {"aspect", ValueType::Choice, 0, 0, "4:3|square", false,
     ZK_MANUAL("*4:3*: the picture keeps the 4:3 shape of the monitors it was made for, each "
               "pixel 1.2 times as tall as wide; *square*: square pixels, the picture 320×200 "
               "times the largest whole number that fits, with black bars around it (at 960×600 "
               "every pixel is 3×3 screen pixels)."),
     Bind<&HostSettings::Shape>()},
    {"focus_pause", ValueType::Flag, 0, 0, nullptr, false,
     ZK_MANUAL("Stand still while the window is in the background."),
     Bind<&HostSettings::FocusPause>()},
};

// An option that may be given once, into `into`.
std::string Once(std::optional<std::string>& into, const std::string& option,
                 const std::string& value) {
  // The test comes before the store, so the first value survives a repeat. It is the optional that
  // is tested, not its text: an empty value counts as given. As with the other Apply functions, an
  // empty result means success and anything else is the message.
  if (into) return option + " is given twice";
  into = value;
  return "";
}

// --keyboard's words name the layouts of layouts.cpp's table.
const std::string kKeyboardHelp = std::string("type with a layout of ours (") + LayoutNames() +
                                  ") instead of the desktop's; us types exactly as a US "
                                  "keyboard without a driver";
#ifndef __EMSCRIPTEN__
// This string and kKeyboardHelp must stay above kOptions. Objects in one source file are
// initialised from top to bottom, and the table keeps the c_str() pointers of both, so they must
// be built first and never changed afterwards.
const std::string kKeyboardManual =
    "Keys act by their position; the characters they type (the editor's answers Y and N, + and "
    "-, the forms) follow the desktop's keyboard layout. With this option they follow one of the "
    "program's own layouts instead: " + LayoutNames("*", " or ") + ". *us* types exactly as a "
    "US keyboard without a keyboard driver.";
#endif

// A row either has Apply, which stores into HostArgs itself, or names a setting by Key, with the
// text given on the command line or the one in Fixed; --help and --version have neither. Key must
// be a name in kKeys, and Fixed a value that CheckValue accepts for it. Rows that share a nonzero
// Group appear as alternatives in one bracket of the usage line; without a Group a row stands
// alone. Designated initialisers have to follow the order in which the members are declared.
const HostOption kOptions[] = {
    {.Name = "--headless", .Value = "SCRIPT", .Needs = "a file name", .Group = 1,
     .Help = "run without a window, keys and screenshots from SCRIPT",
     .Manual = ZK_MANUAL("Run without a window: keys, screenshots, text screens and dumps come "
                         "from _SCRIPT_, a text file of commands such as *wait* _MS_, *tap* "
                         "_KEY_, *press* _KEY_, *release* _KEY_, *type* _TEXT_, *shot* _FILE_, "
                         "*screen* _FILE_, *dump* _FILE_, *clock* _HH:MM:SS.CC_ and *close*. "
                         "Time runs as fast as the computer allows, and the same script gives "
                         "the same run every time."),
     .Apply = [](HostArgs& a, const std::string& o, const std::string* v) {
       // The value is dereferenced untested here and in the other rows that have a Value, so the
       // caller must pass one for them.
       return Once(a.Headless, o, *v);
     }},
    {.Name = "--replay", .Value = "SCRIPT", .Needs = "a file name", .Group = 1,
     .Help = "play SCRIPT in the window (the keyboard only closes it)",
     .Manual = ZK_MANUAL("Play _SCRIPT_ in the window, at the speed it was recorded; the "
                         "keyboard only closes the window. A recording made with --level is "
                         "replayed with the same --level _FILE_."),
     .Apply = [](HostArgs& a, const std::string& o, const std::string* v) {
       // Once looks at this one field, so it notices a second --replay but not a --headless given
       // beside it.
       return Once(a.Replay, o, *v);
     }},
    {.Name = "--record", .Value = "FILE", .Needs = "a file name",
     .Help = "write the session's keys to FILE as a script",
     .Manual = ZK_MANUAL("Write the keys of the session to _FILE_ as a script that --headless or "
                         "--replay plays back to the same end. _FILE_ must be a regular file or "
                         "a new name, and not one of the program's own files (a level, "
                         "zkrent.cfg, a picture, a rescue); anything else is refused before the "
                         "program starts."),
     .Apply = [](HostArgs& a, const std::string& o, const std::string* v) {
       // Only the name is kept here. Whether that file may take a recording is settled when
       // Recorder::Open is called.
       return Once(a.Record, o, *v);
     }},
    {.Name = "--fullscreen", .Key = "fullscreen", .Fixed = "yes", .Group = 2,
     .Help = "start on the full screen (Alt+Enter toggles it)",
     .Manual = ZK_MANUAL("Start on the full screen for this run (Alt+Enter toggles it).")},
    {.Name = "--windowed", .Key = "fullscreen", .Fixed = "no", .Group = 2,
     .Help = "start in a window",
     .Manual = ZK_MANUAL("Start in a window for this run.")},
    {.Name = "--size", .Value = "WxH",
     .Needs = "a size WxH from 320x200 to 16384x16384, such as 960x720",
     .Help = "the window's inside W x H pixels, at least 320x200",
     .Manual = ZK_MANUAL("Open the window with an inside of _W_ by _H_ pixels, at least 320×200, "
                         "such as *640x480*. A size larger than the display is made to fit it."),
     .Apply = [](HostArgs& a, const std::string& o, const std::string* v) -> std::string {
       // The size covers two keys, so this row has no Key and hands on two pairs instead:
       // "800x600" becomes width "800" and height "600". A size that does not parse adds neither.
       // The return type is spelt out because the lambda returns both strings and a literal.
       std::optional<WindowSize> size = ParseWindowSize(*v);
       // These bounds are also written out in Needs and Help above, and the upper one is
       // kMaxWindow: change them together.
       if (!size) return o + " needs a size WxH from 320x200 to 16384x16384, such as 960x720";
       // The numbers go back to text because the pairs carry values as text. The lookup finds its
       // row as long as kKeys has "width" and "height", so renaming either key means changing
       // these lines too.
       a.Window.push_back({FindSettingKey("width"), std::to_string(size->Width)});
       a.Window.push_back({FindSettingKey("height"), std::to_string(size->Height)});
       return "";
     }},
    {.Name = "--display", .Value = "N", .Key = "display",
     .Help = "the window and the full screen on display N (from 1)",
     .Manual = ZK_MANUAL("Open the window in the middle of display _N_ (counting from 1), "
                         "whatever place was remembered, and go to the full screen there. A "
                         "display that is not there means the first.")},
    {.Name = "--scale", .Value = "MODE", .Key = "scale",
     .Help = "sharp (the default): every row and column as big as the next, edges crisp; "
             "integer: rows whole multiples; nearest: plain",
     .Manual = ZK_MANUAL("How the picture is enlarged, for this run; see *scale* in "
                         "zk-host.cfg(5).")},
    {.Name = "--integer-scale", .Key = "scale", .Fixed = "integer",
     .Help = "the same as --scale integer",
     .Manual = ZK_MANUAL("The same as --scale *integer*.")},
    {.Name = "--aspect", .Value = "SHAPE", .Key = "aspect",
     .Help = "4:3 (the default): as the monitors of the time showed it; square: square "
             "pixels, 320x200 times a whole number",
     .Manual = ZK_MANUAL("The picture's shape, for this run; see *aspect* in zk-host.cfg(5).")},
    {.Name = "--no-focus-pause", .Key = "focus_pause", .Fixed = "no", .Group = 3,
     .Help = "keep running while the window is in the background",
     .Manual = ZK_MANUAL("Keep running while the window is in the background.")},
    {.Name = "--focus-pause", .Key = "focus_pause", .Fixed = "yes", .Group = 3,
     .Help = "stand still there (the default)",
     .Manual = ZK_MANUAL("Stand still while the window is in the background (the default).")},
    {.Name = "--keyboard", .Value = "LAYOUT", .Needs = "a layout name",
     .Help = kKeyboardHelp.c_str(),
     .Manual = ZK_MANUAL(kKeyboardManual.c_str()),
     .Apply = [](HostArgs& a, const std::string& o, const std::string* v) -> std::string {
       // This must come first, since the next condition assigns to the same field and would
       // replace the layout chosen before.
       if (a.Keyboard) return o + " is given twice";
       // Stores the result of the lookup and tests it in one step: a name without a layout leaves
       // the field empty and ends in the message below.
       if (!(a.Keyboard = FindLayout(*v))) {
         // The message itself lists the layouts there are. The other errors in this table leave
         // Usage as it was.
         a.Usage = false;
         return "unknown keyboard layout \"" + *v + "\" (there are " + LayoutNames() + ")";
       }
       return "";
     }},
    {.Name = "--gamedir", .Value = "DIR", .Needs = "a folder",
     .Help = "use DIR as the game folder (pictures, levels, settings)",
     .Manual = ZK_MANUAL("Use _DIR_ as the game folder, alone: the pictures, levels and settings "
                         "are read from it and written to it. A folder that does not exist, "
                         "cannot be read or holds none of the game's pictures is an error (exit "
                         "status 1)."),
     .Apply = [](HostArgs& a, const std::string& o, const std::string* v) {
       // Nothing is looked up on disk at this point: a missing folder still passes here.
       return Once(a.GameDir, o, *v);
     }},
    {.Name = "--no-pad",
     .Help = "leave gamepads and joysticks alone",
     .Manual = ZK_MANUAL("Leave gamepads and joysticks alone. Otherwise, in the window, every "
                         "game controller SDL recognises (a _gamecontrollerdb.txt_ in the game "
                         "folder or *SDL_GAMECONTROLLERCONFIG* adds mappings) and any other "
                         "joystick (first two axes, first hat, buttons 0–7) presses keys. "
                         "zkgame: D-pad or left stick left/right, the move keys set in the "
                         "editor; A (Cross) or the right trigger, the fire key; D-pad up/down, "
                         "Up/Down; Start, Enter; Back, Esc; Y (Triangle), F1; X (Square), Pause. "
                         "zkedit: D-pad or left stick, the cursor keys; left/right shoulder, - "
                         "and +; A, Enter; B, Esc."),
     .Apply = [](HostArgs& a, const std::string&, const std::string*) {
       // The row has no Value, so the value parameter is left unnamed and untouched. Giving the
       // option twice is harmless, as it sets the same flag again.
       a.NoPad = true;
       // Written as a std::string so that the lambda's deduced return type is the one the other
       // rows have; a bare "" would make it a const char*.
       return std::string();
     }},
    {.Name = "--level", .Value = "FILE", .Needs = "a file name",
     .OnlyWith = &ProgramInfo::LevelFile,
     .Help = "play FILE (any name) alone as level 1, in a folder of its own: the game's own "
             "levels and the player's are left alone",
     .Manual = ZK_MANUAL("Play _FILE_ (a level file of any name, a level a friend sent, say) "
                         "alone, as level 1: the game ends at its congratulations after it. The "
                         "level is copied into a folder of its own under the temporary folder, "
                         "laid over the game folder, so the shipped levels and the player's own "
                         "are neither played nor changed; the pictures, zkrent.cfg and "
                         "screenshots stay the game folder's. A file that cannot be read is an "
                         "error (exit status 1)."),
     .Apply = [](HostArgs& a, const std::string& o, const std::string* v) {
       // Storing the name does not ask whether the program offers --level; that is what OnlyWith
       // and Offers are for.
       return Once(a.Level, o, *v);
     }},
    {.Name = "--import", .Value = "FILE", .Needs = "a file name",
     .OnlyWith = &ProgramInfo::OpenLevelKeys,
     .Help = "keep a copy of the level FILE (any name) in the player's folder under the lowest "
             "free number, and open it",
     .Manual = ZK_MANUAL("Keep a copy of the level file _FILE_ (any name, such as a friend's "
                         "_castle.zklevel_) in the player's folder as *zklevel.*_n_, _n_ the "
                         "lowest number from 1 to 99 that neither the player's folder nor the "
                         "shipped levels hold, say which on standard error, and open it as F5 "
                         "would. _FILE_ is only read; a file the editor could not open is "
                         "refused in one line (exit status 1) and nothing is kept. The "
                         "desktop's \"Open With\" entry of the editor for level files runs "
                         "this."),
     .Apply = [](HostArgs& a, const std::string& o, const std::string* v) {
       return Once(a.Import, o, *v);
     }},
    {.Name = "--help", .Group = 4,
     .Help = "show the options and the folders in use",
     .Manual = ZK_MANUAL("Show the options and the folders in use, and exit."),
     .Alias = "-h"},
    {.Name = "--version", .Group = 5,
     .Help = "show the version",
     .Manual = ZK_MANUAL("Show the version and exit.")},
};

}  // namespace

// The span looks at a constant table that lasts as long as the program, so pointers to its rows
// may be kept.
std::span<const SettingKey> SettingKeys() { return kKeys; }
std::span<const HostOption> HostOptions() { return kOptions; }

// Names match exactly, case included. The result is null for an unknown name, so text that comes
// from a user needs a test before use.
const SettingKey* FindSettingKey(std::string_view name) {
  for (const SettingKey& key : kKeys)
    if (name == key.Name) return &key;
  return nullptr;
}

// The alias finds the same row: "-h" gives the one for --help. The name must come without its
// value, so "--size=640x480" matches nothing. Options the running program does not offer are found
// too; ask Offers about the result.
const HostOption* FindHostOption(std::string_view name) {
  for (const HostOption& option : kOptions)
    if (name == option.Name || (option.Alias && name == option.Alias)) return &option;
  return nullptr;
}

// OnlyWith points to a member of ProgramInfo, and null means every program has the option.
// --level, for example, is offered where info.LevelFile is true.
bool Offers(const ProgramInfo& info, const HostOption& option) {
  return !option.OnlyWith || info.*option.OnlyWith;
}

// Turns a list parted by bars into prose, with `last` before the final word:
// "sharp|integer|nearest" and " or " give "sharp, integer or nearest". A single word comes back as
// it is, and an empty list gives an empty text.
static std::string Words(std::string_view choices, const char* last) {
  std::string out;
  // The number of bars is also the index of the last word: 2 for three words, so the word at i ==
  // 2 gets `last` and the one at 1 a comma.
  size_t n = std::count(choices.begin(), choices.end(), '|');
  for (size_t i = 0; !choices.empty(); i++) {
    size_t bar = choices.find('|');
    if (i > 0) out += i == n ? last : ", ";
    out += choices.substr(0, bar);
    // The last word has no bar after it. Adding 1 to npos would wrap to 0, nothing would be
    // removed and the loop would not end, so that case removes all that is left.
    choices.remove_prefix(bar == std::string_view::npos ? choices.size() : bar + 1);
  }
  return out;
}

// The phrase fits after words such as "needs": for the key x it is "a number from -32767 to
// 32767", for aspect "4:3 or square".
std::string ValueWords(const SettingKey& key) {
  switch (key.Type) {
    case ValueType::Number:
      return "a number from " + std::to_string(key.Low) + " to " + std::to_string(key.High);
    case ValueType::Flag:
      return "yes or no";
    case ValueType::Choice:
      return Words(key.Choices, " or ");
  }
  return "";
}

// Empty means the value is good. Otherwise the result is the end of a sentence, such as "is not
// yes or no", and the caller puts the subject in front. Every value should pass through here
// before the key's setter sees it.
std::string CheckValue(const SettingKey& key, std::string_view v) {
  switch (key.Type) {
    case ValueType::Number: {
      // i is 1 after a leading minus and 0 otherwise, so the digits start there. A lone "-" leaves
      // no digits and is refused, as are the empty text and a leading plus.
      size_t i = !v.empty() && v[0] == '-';
      bool digits = i < v.size();
      for (size_t j = i; digits && j < v.size(); j++) digits = v[j] >= '0' && v[j] <= '9';
      if (!digits) return "is not a number";
      // The length is tested first: nine digits fit an int, while a longer number could make
      // std::stoi throw. Leading zeros count towards the nine, so "0000000001" is out of range
      // although it means 1.
      if (v.size() - i > 9 || ToInt(v) < key.Low || ToInt(v) > key.High)
        return "is out of range (" + std::to_string(key.Low) + " to " + std::to_string(key.High) +
               ")";
      return "";
    }
    case ValueType::Flag:
      // The first four words are those ToFlag takes as yes. A new yes word must be added in both
      // places, or it would pass here and then be read as no.
      for (const char* word : {"yes", "true", "on", "1", "no", "false", "off", "0"})
        if (v == word) return "";
      return "is not yes or no";
    case ValueType::Choice: {
      std::string_view choices = key.Choices;
      while (!choices.empty()) {
        size_t bar = choices.find('|');
        // Whole words are compared, so "near" does not pass for "nearest". For the last word the
        // bar is npos, and substr then takes all that remains.
        if (choices.substr(0, bar) == v) return "";
        choices.remove_prefix(bar == std::string_view::npos ? choices.size() : bar + 1);
      }
      return "is not " + Words(key.Choices, " or ");
    }
  }
  return "is not understood";
}

// Read from a freshly made HostSettings, so the defaults live in that struct alone and the table
// need not repeat them. A number that is unset there comes out as the empty text.
std::string DefaultValue(const SettingKey& key) { return key.Get(HostSettings{}); }

// The option as the usage line and --help show it: "--size WxH", "--scale nearest|sharp|...".
static std::string Shown(const HostOption& option, bool usage) {
  std::string s = option.Name;
  // Options without a Key hold a null pointer there, which must not be made into a string_view,
  // hence the test before the lookup.
  const SettingKey* key = option.Key ? FindSettingKey(option.Key) : nullptr;
  // The usage line spells the choices out, "--scale sharp|integer|nearest", where --help has
  // "--scale MODE". An option with no Value shows its bare name even if its key is a Choice, as
  // --integer-scale does.
  if (usage && option.Value && key && key->Type == ValueType::Choice)
    s += std::string(" ") + key->Choices;
  else if (option.Value)
    s += std::string(" ") + option.Value;
  return s;
}

// Each inner list is one bracket of the usage line and is never empty. A group stands where its
// first offered option is in the table, and the later ones join it there even if other rows lie
// between.
std::vector<std::vector<const HostOption*>> UsageItems(const ProgramInfo& info) {
  std::vector<std::vector<const HostOption*>> items;
  for (const HostOption& option : kOptions) {
    // Left out before the grouping, so a bracket holds nothing the program would not offer.
    if (!Offers(info, option)) continue;
    auto group = std::find_if(items.begin(), items.end(), [&](const auto& item) {
      // A Group of 0 matches no item, so each ungrouped option starts its own. Looking at item[0]
      // is enough, because all options in a shared item have the same Group.
      return option.Group && item[0]->Group == option.Group;
    });
    if (group == items.end())
      items.push_back({&option});
    else
      group->push_back(&option);
  }
  return items;
}

// Gives one line, with a bracket for each item: "[--headless SCRIPT | --replay SCRIPT]", and "[-h
// | --help]" where an option has an alias.
std::string UsageText(const ProgramInfo& info) {
  std::string out = std::string("usage: ") + info.Name;
  for (const auto& item : UsageItems(info)) {
    std::string shown;
    for (const HostOption* option : item) {
      if (!shown.empty()) shown += " | ";
      if (option->Alias) shown += std::string(option->Alias) + " | ";
      shown += Shown(*option, true);
    }
    out += " [" + shown + "]";
  }
  return out + "\n";
}

std::string OptionsHelp(const ProgramInfo& info) {
  std::string out;
  for (const HostOption& option : kOptions) {
    if (!Offers(info, option)) continue;
    std::string left = "  ";
    if (option.Alias) left += std::string(option.Alias) + ", ";
    left += Shown(option, false);
    // The help text starts in column 21, counted from 0, or two spaces after a longer name. "
    // --headless SCRIPT" is 19 characters long and just fits. The template argument is needed
    // because size() and 21 differ in type.
    left.resize(std::max<size_t>(left.size() + 2, 21), ' ');
    out += left + option.Help + "\n";
  }
  return out;
}

// Joins the names with bars first so that Words can do the rest. With the table as it stands the
// result is "width, height, x, y, display, fullscreen and maximised".
std::string RememberedKeyNames() {
  std::string names;
  for (const SettingKey& key : kKeys)
    if (key.Remembered) names += std::string(names.empty() ? "" : "|") + key.Name;
  return Words(names, " and ");
}

}  // namespace host
