// Level files zklevel.<n>: a 14-byte header with the level's settings, then one 12-byte record
// (X, Y as six-byte reals) per enemy to the end of the file. Loading one resets everything
// that belongs to a level.
#pragma once

#include <cstdint>
#include <vector>

// Reads zklevel.<number> into Enemies (the last record becomes the head) and, when
// readSettings is true, its header into LevelSettings. Returns the open result: 0 read,
// 2 not found, other DOS codes; on a non-zero result nothing has changed. A short header or
// a partial enemy record is run-time error 100.
uint8_t LoadLevel(uint16_t number, bool readSettings);
// Links the enemy records of a level file's bytes (a whole number of records after the
// header) into Enemies as LoadLevel does, in place of the enemies there: what loading a file
// of exactly these bytes leaves of the enemies.
void LinkEnemyRecords(const std::vector<uint8_t>& file);
