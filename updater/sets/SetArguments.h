// What the arguments of a run name, for the command line and the window
// alike (the window is given the files dropped on it): the client folder,
// and the update sets given apart from it, each a folder that holds the
// four files or a .zip that holds them.
//
// An argument is, in this order:
//   - a folder that holds BIN/puk3: the client folder (its own update set,
//     if any, lies in it, as when the tool is started there);
//   - a folder without BIN/puk3 that holds any of the set's files (names
//     matched in any case): an update set;
//   - a file whose name ends in .zip (any case): an update set;
//   - one of the set's files (Ainfo.bin, A.bin, Ginfo.bin, G.bin, in any
//     case): the folder it lies in, as that folder would be (the four
//     files selected and dropped together are their folder's set, named
//     once);
//   - any other folder: with a client folder given, a set's folder left
//     empty (a merged set's files are deleted); with no set given, the
//     client folder (it holds no set; the run says so, as it always did);
//     else, with sets but no client given, refused: it could be either.
// A .rar or .7z is refused as an archive this tool does not read, any
// other file as neither a folder nor a set.
// The client folder, when no argument names one: with update sets given,
// the program's own folder when it holds BIN/puk3, else the current one;
// with no argument at all, the current one.
#pragma once

#include <string>
#include <vector>

#include "platform/Stream.h"
#include "updater/sets/SetSource.h"

// True when the folder holds the client archives' folder (BIN/puk3).
bool IsClientFolder(TFileSystem& fileSystem, const std::string& folder);

// Sorts the arguments (paths only, options taken off) as above;
// programFolder: the folder of the program file (ProgramFolder()), empty
// when unknown. Throws ESetArgument.
SetArguments ResolveSetArguments(TFileSystem& fileSystem,
                                 const std::vector<std::string>& arguments,
                                 const std::string& programFolder);
