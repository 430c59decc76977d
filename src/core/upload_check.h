// Whether a file brought into the game folder from outside (the page's Upload, a link) is one
// the programs read: named as they name their files, and read by their own readers without a
// run-time error, as the programs would read it. Nothing beyond that is asked of a level: what
// it does in play is for a player (or a trial run) to find out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The most enemies a level can have and be read: one more node than the heap has room for
// ends the reader with run-time error 203, whatever else the program holds.
uint64_t MostReadableEnemies();
// The largest file taken from outside at all: far above any level that can be read and any
// file the programs write.
constexpr size_t LargestFileTaken = size_t(1) << 20;

// "" when the file can be used; otherwise one line that says why, naming the file.
std::string CheckUpload(std::string_view name, const uint8_t* bytes, size_t size);
