// The four object lists of a level (ship's shots, enemies, enemies' shots, explosions): the
// node record, linking at the head, unlinking through a cursor, clearing, and drawing a whole
// list into the off-screen frame. Nodes come from the runtime heap so that a level that does
// not fit ends with the heap error, as on the real machine.
#pragma once

#include "machine/runtime.h"

struct Sprite;

// One node. The head's Prev is never maintained or read; FrameCounter is used by explosions
// only, which own the counter block it points at.
struct GameObject {
  Real X, Y;
  Real* FrameCounter;
  GameObject* Next;
  GameObject* Prev;
};
using ObjectList = GameObject*;  // the head; nullptr is the empty list

// The lists themselves (shared with the tick, the frame loop, level loading and the editor).
extern ObjectList PlayerBullets;
extern ObjectList Enemies;
extern ObjectList EnemyBullets;
extern ObjectList Explosions;

// Allocates a node and links it at the head; X, Y and FrameCounter are left to the caller.
void AddObject(ObjectList& list);
// Removes the node the cursor points at, moves the cursor to its Next and frees the node.
// The node's frame counter is not freed here.
void UnlinkObject(GameObject*& cursor, ObjectList& list);
void ClearPlayerBullets();
void ClearEnemyLists();  // the enemies' shots first, then the enemies
void ClearExplosions();  // frees each frame counter before unlinking its node
// All four lists, in the order above: the core's clean-up, which InitGame installs as
// FreeObjectsProc so that FreeAllImages empties the lists with the pictures.
void ClearObjectLists();
void CreateObject(Real x, Real y, ObjectList& list);
void CreateExplosion(Real x, Real y);  // frame counter starts at 0
// Draws every node, head first, at its truncated position into ScreenBuffer.
void DrawObjectList(ObjectList head, const Sprite& sprite);
// Draws every explosion with the frame its counter selects from ExplosionSprite's strip.
void DrawExplosions();
