// Where an update set may lie when a client folder holds none: a zip of
// one beside the client archives, a folder of one's files, or a folder
// that is no client's root at all.
#pragma once

#include "platform/Stream.h"
#include "updater/archive/Paths.h"
#include "updater/sets/SetSource.h"

// Looks in paths.Root; what cannot be read gives no hint.
SetsNearby FindSetsNearby(TFileSystem& fileSystem, const UpdatePaths& paths);
