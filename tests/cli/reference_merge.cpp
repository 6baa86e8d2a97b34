// The plain reference pass (tests/support/ReferencePass.h) as a program, for
// the command-line tests' oracle: merges the update set in SET into the
// client archives of CLIENT, writing nothing else.
//   reference-merge CLIENT SET
#include <cstdio>

#include "tests/support/ReferencePass.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: reference-merge CLIENT SET\n");
    return 2;
  }
  try {
    ReferenceMerge(RealFileSystem(), UpdatePaths(argv[1], argv[2]), nullptr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "reference-merge: %s\n", e.what());
    return 1;
  }
  return 0;
}
