// A consistency check of the four client archives: what a cut or failed
// pass must never leave behind. Reads only; used by the tests and by
// `graphic-updater --verify`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Stream.h"
#include "updater/archive/Paths.h"
#include "updater/check/Findings.h"

// Opens the four client archives for reading (raising EFOpenError) and
// checks every record. Keeps at most maxFindings findings.
VerifyReport VerifyArchives(TFileSystem& fileSystem, const UpdatePaths& paths,
                            size_t maxFindings = 50);
