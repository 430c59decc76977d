// The enemy formation: every enemy moves by the same step each tick, the whole formation turns
// back on an axis when any enemy leaves the screen on it, enemies fire at random, and an enemy
// that touches the ship costs a life. Also the rectangle test and the losing of a life and of
// an enemy, which the shots use too.
#pragma once

#include <cstdint>

#include "core/lists.h"

// A tick repeats its pass over the formation while a pass turns it back; normal play needs
// three at most, four when a formation as wide as the screen turns at a side and at the bottom
// in one tick. Placements from which no turn brings every enemy inside would repeat for ever,
// so the tick stops after this many passes and the formation goes on in the next tick.
constexpr int MaxFormationPasses = 4;

void MoveFormation();
// Whether two pixel rectangles share a pixel. Sums wrap at 16 bits and every comparison is
// unsigned, so a rectangle with a negative left or top overlaps nothing at non-negative
// coordinates.
bool RectsOverlap(int16_t x1, int16_t y1, uint16_t w1, uint16_t h1, int16_t x2, int16_t y2,
                  uint16_t w2, uint16_t h2);
// One life less (while any is left) and an explosion at the ship, always.
void LoseLife();
// Explosion at the enemy, the enemy unlinked through the cursor (which moves to its Next);
// the last enemy gone takes every shot of both sides with it.
void DestroyEnemy(GameObject*& cursor);
