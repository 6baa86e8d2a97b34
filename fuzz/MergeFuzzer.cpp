// libFuzzer target: one input becomes an update set and small client
// archives in memory; the pass must not crash, must agree with the plain
// reference pass, and must leave the client archives unchanged whenever it
// fails.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzInput.h"
#include "tests/support/CompareWithReference.h"

namespace {

void Require(bool condition, const char* what, const std::string& detail = "") {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n%s", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzFiles files = SplitFuzzInput(data, size);
  FileSet in;
  for (ArchiveFile f : kArchiveFiles) in.Of(f) = files[f.Index()];
  PassOptions options;
  options.HistoryFolder = "/state";  // in the memory file system
  options.Finish = true;
  const Comparison run = CompareWithReference(in, options);

  Require(run.Differences.empty(), "the tool and the reference pass differ",
          run.Differences);
  // A failed pass may only have cut a partial record off an index.
  if (run.Tool.Error) {
    for (TArchive k : kArchives) {
      const Bytes& after = run.Tool.Files.Of({TSide::Client, k});
      const Bytes& before = in.Of({TSide::Client, k});
      Require(after.size() <= before.size() &&
                  before.size() - after.size() < 40 &&
                  std::equal(after.begin(), after.end(), before.begin()),
              "a failed pass changed a file");
    }
  }
  return 0;
}
