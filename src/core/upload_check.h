// Whether a file brought into the game folder from outside (the page's Upload) is one the
// programs can use: named as they name their files, of the size their readers take, and
// holding values the game plays without ending in a run-time error or never ending. The
// bytes go through the same decoders as the level and settings readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// At most this many enemies in a level taken from outside: many times what a screen shows,
// and far below what fills the heap.
constexpr uint32_t MaxCheckedEnemies = 1000;

// "" when the file can be used; otherwise one line that says why, naming the file.
std::string CheckUpload(std::string_view name, const uint8_t* bytes, size_t size);
