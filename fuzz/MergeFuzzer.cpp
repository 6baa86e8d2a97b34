// libFuzzer target: one input becomes an update set and small client
// archives in memory; the pass must not crash, must agree with the plain
// reference pass, and must leave the client archives unchanged whenever it
// fails.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzInput.h"
#include "platform/Exceptions.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/ReferencePass.h"
#include "updater/Updater.h"

namespace {

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

std::vector<std::string> PathsOf(const UpdatePaths& p) {
  return {p.Ainfo,     p.A,     p.Ginfo,       p.G,
          p.Animeinfo, p.Anime, p.Graphicinfo, p.Graphic};
}

// Runs a pass on a fresh memory file system; true when it merged.
template <typename Pass>
bool RunPass(const FuzzFiles& files, MemoryFileSystem& fs, Pass pass) {
  const std::vector<std::string> paths = PathsOf(UpdatePaths());
  for (int k = 0; k < 8; ++k) fs.Put(paths[k], files[k]);
  try {
    pass(fs);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzFiles files = SplitFuzzInput(data, size);
  const UpdatePaths p;
  const std::vector<std::string> paths = PathsOf(p);

  MemoryFileSystem tool;
  const bool merged = RunPass(files, tool, [](MemoryFileSystem& fs) {
    Updater updater(fs);
    updater.HistoryFolder = "/state";  // in the memory file system
    if (!updater.Open()) return;
    updater.Merge(nullptr);
    updater.Finish();
  });
  MemoryFileSystem reference;
  const bool referenceMerged =
      RunPass(files, reference, [&p](MemoryFileSystem& fs) {
        ReferenceRepair(fs, p);
        ReferenceMerge(fs, p, nullptr);
      });

  Require(merged == referenceMerged, "the tool and the reference pass differ");
  for (int k = 4; k < 8; ++k) {
    const std::vector<uint8_t>& after = tool.Get(paths[k]);
    Require(after == reference.Get(paths[k]),
            "client bytes differ from the reference pass");
    // A failed pass may only have cut a partial record off an index.
    if (!merged)
      Require(after.size() <= files[k].size() &&
                  files[k].size() - after.size() < 40 &&
                  std::equal(after.begin(), after.end(), files[k].begin()),
              "a failed pass changed a file");
  }
  for (int k = 0; k < 4; ++k)
    Require(tool.Has(paths[k]) != merged, "update set kept or lost wrongly");
  return 0;
}
