// The folder that holds this program's file: where a player puts the tool
// beside the game, so its client folder when the working folder is not.
#pragma once

#include <string>

// The program file's folder, absolute; empty when the system does not tell
// (no /proc, say).
std::string ProgramFolder();
