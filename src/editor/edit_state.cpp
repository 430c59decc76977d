// The editor's state besides the level: the selection, the "modified" flags and the enemies
// kept during a play-test, with the helpers that find an enemy by its place in the list.
#include "editor/edit_state.h"

GameObject* SelectedEnemy = nullptr;
std::vector<GameObject> KeptEnemies;
bool LevelModified = false;
bool SettingsModified = false;

uint32_t EnemyIndex(const GameObject* enemy) {
  uint32_t index = 0;
  for (const GameObject* node = Enemies; node != nullptr && node != enemy; node = node->Next) {
    ++index;
  }
  return index;
}

GameObject* EnemyAt(uint32_t index) {
  GameObject* node = Enemies;
  while (node != nullptr && node->Next != nullptr && index > 0) {
    node = node->Next;
    --index;
  }
  return node;
}

void EnsureOneEnemy() {
  if (Enemies != nullptr) return;
  AddObject(Enemies);
  Enemies->X = 0;
  Enemies->Y = 0;
}
