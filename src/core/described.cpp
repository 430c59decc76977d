// The game folder as both programs describe it to the host (described.h).
#include "core/described.h"

const char* const GameFolderPictures[] = {"font.pcx",   "backgrnd.pcx", "enemy.pcx",
                                          "ebullet.pcx", "player.pcx",  "pbullet.pcx",
                                          "explode.pcx", "menu.pcx",    "arrow.pcx",
                                          nullptr};
// What the editor keeps beside a level ("zklevel.3.save") is the programs' own too.
const char* const GameOwnFiles[] = {"*.pcx", "zklevel.*", "zkrent.cfg", nullptr};
const char* const GameFolderHelp =
    "The program runs in its game folder: the pictures (*.pcx), the levels zklevel.1,\n"
    "zklevel.2, ... and zkrent.cfg, the game settings (the keys and speeds, changed in the\n"
    "editor with F3; delete it to get the defaults back).";
const char* const GameFolderHolds = "the pictures, levels and zkrent.cfg";
const char* const GameSettingsFile = "zkrent.cfg";
const char* const CantLoadWords = "Error! Can't load";
