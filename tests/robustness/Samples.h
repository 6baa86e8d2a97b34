// The checks every robustness test makes on a client after a pass.
#pragma once

#include <string>

#include "tests/support/Fixture.h"
#include "tests/support/GeneratedSet.h"
#include "updater/Verify.h"

// The eight files as they stand in fs (empty for a missing file).
FileSet Snapshot(MemoryFileSystem& fs, const UpdatePaths& paths);
// Findings of the consistency check, one per line, for failure messages.
std::string Describe(const VerifyReport& report);
// True when every archive of `now` begins with the bytes it had `before`.
bool OnlyAppended(const FileSet& before, const FileSet& now);
bool SameUpdateSet(const FileSet& a, const FileSet& b);
bool SameClient(const FileSet& a, const FileSet& b);
