// Fuzzes the settings reader on zkrent.cfg and then plays a small level with what it read.
// A file shorter than the record is run-time error 100; any longer one gives exactly its first
// 21 bytes, which encode back to themselves, and the game then ends normally or with one of
// the runtime's arithmetic or heap errors. The keys it names must be printable.
#include <cstring>

#include "core/state.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/play_support.h"
#include "machine/hardware.h"

namespace {

void LoadProgram() { LoadSettings(); }
void PlayProgram() {
  // Three enemies in a row, firing often.
  for (int i = 0; i < 3; ++i) CreateObject(Real(40 + 40 * i), 20, Enemies);
  RandomShoot = 20;
  fuzz::PlayTicks(300);
}

// A real read from a file writes back the same six bytes; exponent byte 0 is the zero.
bool SameReal(const uint8_t* written, const uint8_t* read) {
  if (read[0] == 0) return std::memcmp(written, "\0\0\0\0\0\0", 6) == 0;
  return std::memcmp(written, read, 6) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterScratchFolder();
  fuzz::FreshMachine();
  fuzz::MakeSprites();
  fuzz::ForgetState();
  fuzz::WriteInput("zkrent.cfg", data, size);
  const uint32_t heapBefore = MemAvail();

  fuzz::Outcome loaded = fuzz::Run(LoadProgram);
  if (size < GameSettingsSize) {
    ZK_FUZZ_CHECK(loaded.Code == 100 && loaded.RunTimeError);
    ZK_FUZZ_CHECK(GameSettings.MoveLeftKey == 0x4B && GameSettings.FireKey == 0x1D);
  } else {
    ZK_FUZZ_CHECK(loaded.Code == 0 && !loaded.RunTimeError);
    ZK_FUZZ_CHECK(MoveLeftKey == data[0] && MoveRightKey == data[1] && FireKey == data[2]);
    uint8_t written[GameSettingsSize];
    fuzz::Outcome encoded = fuzz::Run([] {
      uint8_t bytes[GameSettingsSize];
      EncodeGameSettings(GameSettings, bytes);
      std::memcpy(fuzz::Scratch(), bytes, GameSettingsSize);
    });
    ZK_FUZZ_CHECK(encoded.Code == 0);
    std::memcpy(written, fuzz::Scratch(), GameSettingsSize);
    ZK_FUZZ_CHECK(std::memcmp(written, data, 3) == 0);
    for (int at : {3, 9, 15}) ZK_FUZZ_CHECK(SameReal(written + at, data + at));
    for (uint8_t key : {MoveLeftKey, MoveRightKey, FireKey}) {
      std::string name = KeyName(key);
      for (char c : name) ZK_FUZZ_CHECK(c >= 0x20 && c < 0x7F);
    }
    ZK_FUZZ_CHECK(pc::DosOpenFileCount() == 0);

    fuzz::PlayAndGiveBack(PlayProgram, heapBefore);
  }
  fuzz::ForgetState();
  ResetHeap();
  pc::ResetDosFiles();
  return 0;
}
