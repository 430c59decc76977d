// The editor's pad table, page keys and page controls of description.h. The editor reads
// nearly every key (its forms type text and take any key as a setting); a pad moves the
// selected enemy with the cursor keys, which the editor repeats by itself while held.
#include "editor/description.h"

namespace {

using host::PadControl;
// These follow the USB HID keyboard numbering, not the scan codes the game core compares: cursor
// left is 80 here but 0x4B (75) there, and 75 here is Page Up.
constexpr uint16_t kReturn = 40, kEscape = 41, kF1 = 58, kInsert = 73, kHome = 74;
constexpr uint16_t kPageUp = 75, kDelete = 76, kEnd = 77, kPageDown = 78;
constexpr uint16_t kRight = 79, kLeft = 80, kDown = 81, kUp = 82;
constexpr uint16_t kKeypadMinus = 86, kKeypadPlus = 87;

// A stick axis needs one row for each sign: LeftStickX at -1 presses kLeft, at 1 kRight. A button
// has a single row with 1. Changing a row means changing kPadLegend and EditorPadHelp too, as both
// repeat these bindings as text.
constexpr host::PadBinding kPads[] = {
    {PadControl::DpadLeft, 1, kLeft},       {PadControl::DpadRight, 1, kRight},
    {PadControl::DpadUp, 1, kUp},           {PadControl::DpadDown, 1, kDown},
    {PadControl::LeftStickX, -1, kLeft},    {PadControl::LeftStickX, 1, kRight},
    {PadControl::LeftStickY, -1, kUp},      {PadControl::LeftStickY, 1, kDown},  // y grows down
    {PadControl::LeftShoulder, 1, kKeypadMinus},                                 // previous enemy
    {PadControl::RightShoulder, 1, kKeypadPlus},                                 // next enemy
    {PadControl::South, 1, kReturn},        {PadControl::East, 1, kEscape},
};

constexpr host::PageLegendLine kLegend[] = {
    {"Up Down Left Right", "move the enemy a pixel"},
    {"Home End PageUp PageDown", "to the left, right, top, bottom edge"},
    {"Insert", "copy the enemy"},
    {"Delete", "erase the enemy"},
    {"+  -", "the next, the previous enemy (Keypad +, Keypad -)"},
    {"Return", "play the level"},
    {"F1", "help"},
    {"F2", "a new level"},
    {"F3", "game settings (keys, speeds)"},
    {"F4", "level settings"},
    {"F5", "open a level"},
    {"F6", "save the level"},
    {"Escape", "quit"},
};

constexpr host::PageLegendLine kPadLegend[] = {
    {"D-pad, stick", "move the enemy (the arrows)"},
    {"LB / RB", "the previous, the next enemy"},
    {"A", "choose (Return)"},
    {"B", "back (Escape)"},
};

// F2 to F6 are counted from kF1 because the function keys are numbered in sequence: kF1 + 5 is 63,
// F6.
constexpr host::PageButton kButtons[] = {
    {"Ins", "Ins", kInsert}, {"Del", "Del", kDelete}, {"Home", "Home", kHome},
    {"End", "End", kEnd},    {"PgUp", "PgUp", kPageUp}, {"PgDn", "PgDn", kPageDown},
    {"F1", "F1", kF1},       {"F2", "F2", kF1 + 1},   {"F3", "F3", kF1 + 2},
    {"F4", "F4", kF1 + 3},   {"F5", "F5", kF1 + 4},   {"F6", "F6", kF1 + 5},
};

// The escapes are triangles pointing left, up, down and right; each must agree with the key code
// at the end of its entry.
constexpr host::PageButton kTouch[] = {
    {"\u25c0", "left", kLeft},   {"\u25b2", "up", kUp},       {"\u25bc", "down", kDown},
    {"\u25b6", "right", kRight}, {"Enter", "enter", kReturn}, {"Esc", "esc", kEscape},
};

}  // namespace

// A view, not a copy: kPads has static storage, so the span stays valid for the whole run.
const std::span<const host::PadBinding> EditorPads = kPads;
const char* const EditorPadHelp =
    "A gamepad or joystick presses keys: the D-pad and the left stick the cursor\n"
    "keys, the left and right shoulder buttons - and +, A (Cross) Return, B (Circle)\n"
    "Escape.\n";
const host::PageKeyPolicy EditorPageKeys{true, {}};
// Members are filled by position. The two legends share one element type, as do the two button
// tables, so a swapped pair could compile unnoticed.
const host::PageControls EditorPage{
    kLegend, kPadLegend,
    "The keys F3 sets are the game's. Keys held with Ctrl or Alt stay the browser's; Tab leaves the screen.",
    kButtons, kTouch, true};
