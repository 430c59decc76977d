// The settings file format of settings_file.h.
#include "formats/settings_file.h"

#include "formats/real48.h"

// The reals start at 3, 9 and 15, six bytes each, so 21 bytes must be readable; PutGameSettings
// uses the same offsets.
GameSettingsRecord GameSettingsAt(const uint8_t* bytes) {
  GameSettingsRecord settings;
  settings.MoveLeftKey = bytes[0];
  settings.MoveRightKey = bytes[1];
  settings.FireKey = bytes[2];
  settings.PlayerOffset = Real48At(bytes + 3);
  settings.BulletOffset = Real48At(bytes + 9);
  settings.FrameDelay = Real48At(bytes + 15);
  return settings;
}

bool PutGameSettings(const GameSettingsRecord& settings, uint8_t* bytes) {
  bytes[0] = settings.MoveLeftKey;
  bytes[1] = settings.MoveRightKey;
  bytes[2] = settings.FireKey;
  bool ok = PutReal48(settings.PlayerOffset, bytes + 3);
  // The call stands before && so that this value is written even when an earlier one failed.
  ok = PutReal48(settings.BulletOffset, bytes + 9) && ok;
  return PutReal48(settings.FrameDelay, bytes + 15) && ok;
}
