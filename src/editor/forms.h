// The editor's text-mode forms: the game settings (F3) and the level settings (F4), the two
// field editors they and the level forms are made of, the conversions between reals and
// the text the fields show, and the writer of zkrent.cfg.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/runtime.h"

void EditGameSettings();
void EditLevelSettings();

// One number field: writes the label, " (", the value, "):" and reads a line. An empty line
// changes nothing and returns false; anything else stores its value (0 when it is not a
// number), sets the flag and returns true. The 16-bit form stores the low 16 bits of the
// rounded number; a number whose rounding leaves the 32-bit range keeps the old value and
// counts as not entered.
bool EditNumberField(Real& value, bool& modified, std::string_view label);
bool EditNumberField(uint16_t& value, bool& modified, std::string_view label);
// One key field: writes the prompt and waits for a key press at the keyboard port. Esc keeps
// the key; any other key becomes the setting, sets SettingsModified and is named.
void CaptureKeyField(std::string_view prompt, uint8_t& key);

// The whole text must be one decimal number within the six-byte real's range, else 0.
Real TextToReal(std::string_view text);
// Seven decimals at most, cut rather than rounded, without trailing zeros or point.
std::string RealToText(Real value);

// Writes the 21 bytes of GameSettings to zkrent.cfg; returns 0, or the code of the failure
// to create the file (the old file is then left as it was).
uint16_t SaveSettings();
// The same for an editor ended from outside with the settings changed: what SaveSettings
// would have written, in zkrent.cfg.save (or the next free rescue name). The line saying
// where, empty when nothing was changed.
std::string WriteUnsavedSettings();
