// zkrent.cfg, the game settings the editor writes and both programs read at start: the three
// keys' scan codes, then the ship's step, every shot's step and an explosion's frame advance
// per tick as six-byte reals, 21 bytes, no padding. The programs read the first 21 bytes of
// the file and no more; a shorter file ends them with run-time error 100.
#pragma once

#include <cstdint>
#include <string_view>

constexpr uint16_t GameSettingsSize = 21;  // bytes of zkrent.cfg the programs read
constexpr std::string_view SettingsFileName = "zkrent.cfg";

struct GameSettingsRecord {
  uint8_t MoveLeftKey = 0;   // scan codes (make codes); any byte is accepted
  uint8_t MoveRightKey = 0;
  uint8_t FireKey = 0;
  double PlayerOffset = 0;  // ship movement per tick
  double BulletOffset = 0;  // movement of every shot per tick
  double FrameDelay = 0;    // advance of an explosion's frame counter per tick
};

// Decoding and encoding again gives the same bytes; Put returns false when a value is beyond
// the six-byte form (the programs end with run-time error 205 then).
GameSettingsRecord GameSettingsAt(const uint8_t* bytes);
bool PutGameSettings(const GameSettingsRecord& settings, uint8_t* bytes);
