// The timer-tick handler that runs the whole simulation, five steps in a fixed order, and its
// first step: the quit request, the ship's movement and firing, and its climb off the screen
// once every enemy is gone.
#pragma once

// Installed on vector 1Ch while a level is played; chains to the handler found at set-up on
// every tick, also when the steps are skipped (paused, or already running).
void TickHandler();
// The five steps, in order: MovePlayer, MoveFormation, AdvanceExplosions, MoveEnemyBullets,
// MovePlayerBullets.
void RunTickSteps();
void MovePlayer();
