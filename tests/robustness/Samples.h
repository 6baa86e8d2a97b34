// The checks every robustness test makes on a client after a pass.
#pragma once

#include <string>
#include <vector>

#include "tests/support/Fixture.h"
#include "tests/support/GeneratedSet.h"
#include "tests/support/TempDir.h"
#include "updater/check/Verify.h"

// Findings of the consistency check, one per line, for failure messages.
std::string Describe(const VerifyReport& report);
// True when every archive of `now` begins with the bytes it had `before`.
bool OnlyAppended(const FileSet& before, const FileSet& now);

// A generated update set and client written to a fresh folder on the real
// file system.
struct DiskFolder {
  DiskFolder();
  // The eight paths, the update set first, each side in the archives'
  // order.
  std::vector<const std::string*> All() const;
  // The eight files as they stand on disk (empty for a missing file).
  FileSet Now() const;
  bool Unchanged() const;

  TempDir Dir;
  UpdatePaths Paths;
  FileSet Files;
};
