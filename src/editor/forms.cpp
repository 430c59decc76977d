// The settings forms run on the 80x25 text console: a title line, then one field per line in
// a fixed order, with no way back and no cancel (an empty line keeps a value). Each form
// leaves mode 13h with the palette loaded again, since the mode change resets the DAC.
#include "editor/forms.h"

#include <cmath>
#include <vector>

#include "core/state.h"
#include "editor/edit_state.h"
#include "editor/safe_file.h"
#include "machine/console.h"
#include "machine/frames.h"
#include "machine/hardware.h"
#include "machine/pcx.h"

namespace {

constexpr uint8_t ScanEsc = 0x01;
// A little below the largest magnitude a six-byte real holds, (2 - 2^-39) * 2^126, so that a
// number taken cannot overflow when it is rounded to six bytes for a file.
constexpr Real Real48Max = 1.7014118346015974e38;

void EnterTextMode(const char* title) {
  SetVideoMode(3);
  WriteLn(title);
}

void LeaveTextMode() {
  SetVideoMode(0x13);
  ApplyPalette();
}

// Prompt and line: an empty line means "keep".
bool ReadField(std::string_view label, Real shown, std::string& line) {
  Write(label);
  Write(" (");
  Write(RealToText(shown));
  Write("):");
  line = ReadLn();
  return !line.empty();
}

}  // namespace

Real TextToReal(std::string_view text) {
  int errorPos = 0;
  const Real value = ValReal(text, errorPos);
  if (errorPos != 0) return 0;
  if (!std::isfinite(value) || std::fabs(value) > Real48Max) return 0;
  return value;
}

std::string RealToText(Real value) {
  std::string text = RealToFixed(value, 11);
  // Seven decimals are kept: the last four are cut off, not rounded again.
  text.erase(text.size() >= 4 ? text.size() - 4 : 0);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

bool EditNumberField(Real& value, bool& modified, std::string_view label) {
  std::string line;
  if (!ReadField(label, value, line)) return false;
  // Text that is not a number stores 0 and still counts as an entry.
  value = TextToReal(line);
  modified = true;
  return true;
}

bool EditNumberField(uint16_t& value, bool& modified, std::string_view label) {
  std::string line;
  if (!ReadField(label, Real(value), line)) return false;
  const Real entered = TextToReal(line);
  // Rounding works on 32-bit integers; a number beyond them cannot be rounded, so the field
  // keeps its value and the entry counts as not made.
  if (entered >= 2147483647.5 || entered <= -2147483648.5) return false;
  // Only the low 16 bits are kept: -1 is stored as 65535, 65536 as 0.
  value = uint16_t(uint32_t(Round(entered)));
  modified = true;
  return true;
}

void CaptureKeyField(std::string_view prompt, uint8_t& key) {
  Write(prompt);
  // Read at the keyboard port, which also empties the BIOS buffer: the key leaves no
  // character behind for the next number field.
  const uint8_t scan = WaitKeyPress();
  if (scan != ScanEsc) {
    SettingsModified = true;
    key = scan;  // no check for a key that already serves another action
    Write(KeyName(scan));
  }
  WriteLn();
}

void EditGameSettings() {
  EnterTextMode("- GAME SETTINGS -");
  CaptureKeyField("Move left (" + KeyName(MoveLeftKey) + "):", MoveLeftKey);
  CaptureKeyField("Move rigth (" + KeyName(MoveRightKey) + "):", MoveRightKey);
  CaptureKeyField("Fire (" + KeyName(FireKey) + "):", FireKey);
  // Asked in this order, the reverse of the record's: the form has always read so.
  EditNumberField(BulletOffset, SettingsModified, "Bullet offset");
  EditNumberField(PlayerOffset, SettingsModified, "Player offset");
  EditNumberField(FrameDelay, SettingsModified, "Frame delay");
  LeaveTextMode();
}

void EditLevelSettings() {
  EnterTextMode("- LEVEL SETTINGS -");
  EditNumberField(RandomShoot, LevelModified, "Random shoot");
  EditNumberField(EnemyXOffset, LevelModified, "Enemy X offset");
  EditNumberField(EnemyYOffset, LevelModified, "Enemy Y offset");
  LeaveTextMode();
}

std::string WriteUnsavedSettings() {
  if (!SettingsModified) return std::string();
  std::vector<uint8_t> bytes(GameSettingsSize);
  EncodeGameSettings(GameSettings, bytes.data());
  return KeepInRescueFile("zkrent.cfg", bytes, "the changed game settings");
}

uint16_t SaveSettings() {
  uint8_t bytes[GameSettingsSize];
  EncodeGameSettings(GameSettings, bytes);
  const uint16_t result = BeginSafeWrite("zkrent.cfg");
  if (result != 0) return result;
  SafeWrite(bytes, GameSettingsSize);
  return FinishSafeWrite();
}
