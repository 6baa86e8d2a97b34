// The update set's files in a folder given apart from the client, found as
// Windows finds names: in any case.
#pragma once

#include <string>

#include "platform/Stream.h"
#include "updater/archive/Paths.h"

// True when the folder holds any of Ainfo.bin, A.bin, Ginfo.bin and G.bin
// (in any case). Throws EFOpenError when it cannot be read.
bool HoldsSetFiles(TFileSystem& fileSystem, const std::string& folder);

// The eight files: the client archives in client, the update set in
// setFolder, each under the name it has there when that differs from the
// set's only in case (else the set's own name, missing or not). Throws
// nothing.
UpdatePaths SetPaths(TFileSystem& fileSystem, const std::string& client,
                     const std::string& setFolder);
