// What the editor knows about the level being edited besides the level itself: the selected
// enemy, the two "modified" flags and the enemies kept during a play-test. The main flow, the
// forms, the level files and the screens all read and set it, so it sits below all of them.
// The level itself is the game core's state (Enemies, LevelSettings, LevelNumber).
#pragma once

#include <cstdint>
#include <vector>

#include "core/lists.h"

// The enemy the editing keys act on; always one of Enemies while editing.
extern GameObject* SelectedEnemy;
// The level has changed since it was created, opened or saved ("MODIFIED").
extern bool LevelModified;
// A game setting was entered in this run; never cleared.
extern bool SettingsModified;
// While a play-test runs, the level's enemies from the head to the tail as they were before
// the game began to shoot them; empty otherwise. The play-test puts them back when its scratch
// file cannot be read again, and a level kept on an end from outside is taken from here.
extern std::vector<GameObject> KeptEnemies;

// Position of an enemy in Enemies counting from the head (0), and the enemy at a position
// (the tail when the list is shorter). Used to keep the selection where it was when the list
// is rebuilt from a file.
uint32_t EnemyIndex(const GameObject* enemy);
GameObject* EnemyAt(uint32_t index);
// A level read from a file without enemy records gets one enemy at (0, 0), as a new level
// has, so that there is always an enemy to select.
void EnsureOneEnemy();
