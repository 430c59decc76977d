// The last three steps of a tick: explosions play forward and decide the level's end code as
// each one finishes, the enemies' shots are drawn, fall and hit the ship, and the ship's shots
// rise and destroy enemies.
#pragma once

void AdvanceExplosions();
void MoveEnemyBullets();
void MovePlayerBullets();
// The shot at ListCursor against the ship / the enemies; on a hit the shot is gone (the cursor
// has moved on) and the life or the enemy is lost.
bool EnemyBulletHitsPlayer();
bool PlayerBulletHitsEnemy();
