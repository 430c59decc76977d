// Fuzzes the level reader on a level file, with and without its header, and then plays the
// level it gave. The reader must take exactly the file's records, the last one at the head,
// or end with run-time error 100 for a short header or a partial record; what the level
// holds may then only end the play with the runtime's arithmetic or heap errors.
#include <cstring>
#include <vector>

#include "core/level.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/play_support.h"

namespace {

bool g_readSettings;

void LoadProgram() { LoadLevel(7, g_readSettings); }
void PlayProgram() { fuzz::PlayTicks(240); }

Real At(const uint8_t* bytes) {
  Real48 r;
  std::memcpy(r.Bytes, bytes, 6);
  return DecodeReal48(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::EnterScratchFolder();
  fuzz::FreshMachine();
  fuzz::MakeSprites();
  fuzz::ForgetState();
  // The first byte picks the header switch; the rest is the file.
  g_readSettings = (data[0] & 1) == 0;
  const uint8_t* file = data + 1;
  const size_t fileSize = size - 1;
  fuzz::WriteInput("zklevel.7", file, fileSize);
  const LevelSettingsRecord before = LevelSettings;
  const uint32_t heapBefore = MemAvail();

  fuzz::Outcome loaded = fuzz::Run(LoadProgram);
  const bool shortHeader = g_readSettings && fileSize < LevelSettingsSize;
  const bool partialRecord =
      fileSize > LevelSettingsSize && (fileSize - LevelSettingsSize) % EnemyRecordSize != 0;
  if (shortHeader || partialRecord) {
    ZK_FUZZ_CHECK(loaded.Code == 100 && loaded.RunTimeError);
  } else {
    ZK_FUZZ_CHECK(loaded.Code == 0 && !loaded.RunTimeError);
    const size_t count =
        fileSize > LevelSettingsSize ? (fileSize - LevelSettingsSize) / EnemyRecordSize : 0;
    // The list holds the records newest first: the file's last record is the head.
    size_t k = count;
    for (GameObject* e = Enemies; e != nullptr; e = e->Next) {
      ZK_FUZZ_CHECK(k > 0);
      --k;
      const uint8_t* record = file + LevelSettingsSize + k * EnemyRecordSize;
      ZK_FUZZ_CHECK(e->X == At(record) && e->Y == At(record + 6));
    }
    ZK_FUZZ_CHECK(k == 0);
    if (g_readSettings) {
      ZK_FUZZ_CHECK(RandomShoot == uint16_t(file[0] | file[1] << 8));
      ZK_FUZZ_CHECK(EnemyXOffset == At(file + 2) && EnemyYOffset == At(file + 8));
    } else {
      ZK_FUZZ_CHECK(RandomShoot == before.RandomShoot && EnemyXOffset == before.EnemyXOffset &&
                    EnemyYOffset == before.EnemyYOffset);
    }
    ZK_FUZZ_CHECK(pc::DosOpenFileCount() == 0);

    fuzz::PlayAndGiveBack(PlayProgram, heapBefore);
  }
  fuzz::ForgetState();
  ResetHeap();
  pc::ResetDosFiles();
  return 0;
}
