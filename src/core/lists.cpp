// The object lists: nodes linked at the head (so every list is newest first), unlinked through
// a cursor that moves on to the next node, cleared from the head, and drawn head first.
#include "core/lists.h"

#include "core/state.h"
#include "machine/frames.h"
#include "machine/pcx.h"

ObjectList PlayerBullets = nullptr;
ObjectList Enemies = nullptr;
ObjectList EnemyBullets = nullptr;
ObjectList Explosions = nullptr;

void AddObject(ObjectList& list) {
  auto* node = static_cast<GameObject*>(GetMem(sizeof(GameObject)));
  node->X = 0;
  node->Y = 0;
  node->FrameCounter = nullptr;
  node->Prev = nullptr;
  node->Next = list;
  if (list != nullptr) list->Prev = node;
  list = node;
}

void UnlinkObject(GameObject*& cursor, ObjectList& list) {
  GameObject* node = cursor;
  GameObject* next = node->Next;
  if (node == list) {
    list = next;
    // The head's Prev is never read; clearing it keeps no pointer to a freed node around.
    if (next != nullptr) next->Prev = nullptr;
  } else {
    node->Prev->Next = next;
    if (next != nullptr) next->Prev = node->Prev;
  }
  cursor = next;
  FreeMem(node, sizeof(GameObject));
}

namespace {

void ClearList(ObjectList& list) {
  while (list != nullptr) {
    GameObject* cursor = list;
    UnlinkObject(cursor, list);
  }
}

}  // namespace

void ClearPlayerBullets() { ClearList(PlayerBullets); }

void ClearEnemyLists() {
  ClearList(EnemyBullets);
  ClearList(Enemies);
}

void ClearExplosions() {
  while (Explosions != nullptr) {
    GameObject* cursor = Explosions;
    if (cursor->FrameCounter != nullptr) FreeMem(cursor->FrameCounter, sizeof(Real));
    UnlinkObject(cursor, Explosions);
  }
}

void ClearObjectLists() {
  ClearPlayerBullets();
  ClearEnemyLists();
  ClearExplosions();
}

void CreateObject(Real x, Real y, ObjectList& list) {
  AddObject(list);
  list->X = x;
  list->Y = y;
}

void CreateExplosion(Real x, Real y) {
  CreateObject(x, y, Explosions);
  Explosions->FrameCounter = static_cast<Real*>(GetMem(sizeof(Real)));
  *Explosions->FrameCounter = 0;
}

void DrawObjectList(ObjectList head, const Sprite& sprite) {
  for (GameObject* node = head; node != nullptr; node = node->Next)
    DrawSprite(ScreenCoord(node->X), ScreenCoord(node->Y), sprite.Width, sprite.Height,
               sprite.Pixels, ScreenBuffer);
}

void DrawExplosions() {
  const uint16_t side = ExplosionSprite.Width;
  for (GameObject* node = Explosions; node != nullptr; node = node->Next) {
    uint16_t frame = uint16_t(Trunc(*node->FrameCounter));
    // Rows of the strip from the frame's first row on; a strip shorter than one square frame
    // shows what it has instead of reading past the picture.
    uint32_t firstRow = uint32_t(frame) * side;
    if (firstRow >= ExplosionSprite.Height) continue;
    uint16_t rows = side;
    if (ExplosionSprite.Height - firstRow < rows) rows = uint16_t(ExplosionSprite.Height - firstRow);
    DrawSprite(ScreenCoord(node->X), ScreenCoord(node->Y), side, rows,
               ExplosionSprite.Pixels + uint16_t(firstRow * side), ScreenBuffer);
  }
}
