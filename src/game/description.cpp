// The game's pad table, page keys and page controls of description.h. The game reads few
// keys: its menu's Up, Down, Enter and Esc, F1 and Pause in play, Space, and the move and fire
// keys of its settings file (Play 0, 1 and 2), which the pads and the page's buttons press as
// they are at that moment.
#include "game/description.h"

namespace {

using host::PadControl;
constexpr uint16_t kReturn = 40, kEscape = 41, kSpace = 44, kF1 = 58, kPause = 72;
constexpr uint16_t kDown = 81, kUp = 82, kKeypadEnter = 88;

constexpr host::PadBinding kPads[] = {
    {PadControl::DpadLeft, 1, 0, 0},      {PadControl::DpadRight, 1, 0, 1},
    {PadControl::LeftStickX, -1, 0, 0},   {PadControl::LeftStickX, 1, 0, 1},
    {PadControl::South, 1, 0, 2},         {PadControl::RightTrigger, 1, 0, 2},
    {PadControl::Start, 1, kReturn},      {PadControl::Back, 1, kEscape},
    {PadControl::DpadUp, 1, kUp},         {PadControl::DpadDown, 1, kDown},  // the title menu
    {PadControl::North, 1, kF1},          {PadControl::West, 1, kPause},
};

constexpr uint16_t kPageKeys[] = {kEscape, kReturn, kKeypadEnter, kUp, kDown, kF1, kPause, kSpace};

constexpr host::PageLegendLine kLegend[] = {
    {"Up Down, Return", "choose in the menu, start"},
    {"{Play 0} / {Play 1}", "move the ship"},
    {"{Play 2}", "fire (held)"},
    {"Pause", "pause (or the Pause button)"},
    {"F1", "help"},
    {"Escape", "back to the menu; in the menu: quit"},
};

constexpr host::PageLegendLine kPadLegend[] = {
    {"Start", "choose in the menu, start (Return)"},
    {"A, right trigger", "fire"},
    {"D-pad, left stick", "move the ship; up and down in the menu"},
    {"Back", "back to the menu (Escape)"},
    {"Y", "help"},
    {"X", "pause"},
};

constexpr host::PageButton kButtons[] = {{"Pause", "Pause", kPause}, {"F1", "F1", kF1}};

constexpr host::PageButton kTouch[] = {
    {"\u25c0", "left", 0, 0}, {"\u25b6", "right", 0, 1}, {"Fire", "fire", 0, 2},
    {"Enter", "enter", kReturn}, {"Esc", "esc", kEscape},
};

}  // namespace

const std::span<const host::PadBinding> GamePads = kPads;
const char* const GamePadHelp =
    "A gamepad or joystick presses keys: the D-pad and the left stick move left and\n"
    "right (the keys set in the editor), A (Cross) and the right trigger fire, D-pad up\n"
    "and down are Up and Down, Start Return, Back Escape, Y (Triangle) F1, X (Square)\n"
    "Pause.\n";
const host::PageKeyPolicy GamePageKeys{false, kPageKeys};
const host::PageControls GamePage{
    kLegend, kPadLegend, "Keys are set in the editor (F3). Click the screen to give it the keys; Tab leaves it.",
    kButtons, kTouch, false};
