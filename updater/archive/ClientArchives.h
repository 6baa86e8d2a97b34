// The four client archives as open streams.
#pragma once

#include <memory>

#include "platform/Stream.h"
#include "updater/archive/Archives.h"
#include "updater/archive/Paths.h"

// Open streams, by archive; not owned.
using ClientArchives = PerArchive<TStream*>;

// The four opened, in the archives' order, and held.
struct OpenArchives {
  PerArchive<std::unique_ptr<TStream>> Owned;
  ClientArchives Files;
};
OpenArchives OpenClientArchives(TFileSystem& fs, const UpdatePaths& paths,
                                TFileMode mode);
