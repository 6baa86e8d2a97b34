// The update set's content sums on real files, where they are taken on a
// thread beside the pass: the end line records each update file's XXH3 (the
// start line none), and they prove what a run cut between the deletions
// left of the set, and nothing else.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/TempDir.h"
#include "tests/support/Utf8Path.h"
#include "tools/SampleSet.h"
#include "updater/Updater.h"
#include "updater/history/ContentHash.h"
#include "updater/history/MergeHistory.h"

namespace {

uint64_t Xxh3Of(const Bytes& bytes) {
  ContentHash sum(TSum::Xxh3);
  sum.Add(bytes.data(), bytes.size());
  return sum.Value();
}

TEST(SetSums, TheEndLineProvesTheSetsFilesOnRealFiles) {
  const struct {
    const char* Name;
    bool Changed;  // a leftover's bytes changed since, not its size
  } cases[] = {{"the set's own rest", false}, {"one byte changed", true}};
  for (const auto& c : cases) {
    TempDir dir, state;
    SampleOptions options;
    options.Frames = 3000;
    options.ClientGraphics = 100;
    DirectorySampleSink sink(Utf8Of(dir.Path()));
    GenerateSample(options, sink);
    sink.Close();
    const UpdatePaths p(Utf8Of(dir.Path()));
    PerArchive<Bytes> set;
    for (TArchive k : kArchives) set[k] = ReadBytes(p.Update[k]);

    std::string historyPath;
    {
      Updater u(RealFileSystem(), p.Root);
      u.HistoryFolder = Utf8Of(state.Path());
      ASSERT_TRUE(u.Open());
      u.Merge(nullptr);
      historyPath = u.HistoryPath();
    }  // the set not deleted: as if cut before the deletions
    const Bytes text = ReadBytes(historyPath);
    const MergeHistory h =
        MergeHistory::Parse(std::string(text.begin(), text.end()));
    ASSERT_EQ(h.Merges().size(), 1u) << c.Name;
    const SetIdentity& recorded = h.Merges()[0].Set;
    ASSERT_TRUE(recorded.HasContent) << c.Name;
    EXPECT_EQ(recorded.Sum, TSum::Xxh3) << c.Name;
    for (TArchive k : kArchives)
      EXPECT_EQ(recorded.Content[k], Xxh3Of(set[k])) << c.Name;
    // Only the end line carries them.
    std::istringstream lines(std::string(text.begin(), text.end()));
    for (std::string line; std::getline(lines, line);) {
      HistoryEvent e;
      ASSERT_TRUE(ParseHistoryLine(line.data(), line.size(), &e));
      EXPECT_EQ(e.Set.HasContent, e.Kind == HistoryEvent::TKind::Merged)
          << line;
    }

    // The index deleted first, the rest left.
    std::remove(PathFromUtf8(p.UpdateIndex()).string().c_str());
    if (c.Changed) {
      Bytes g = set[TArchive::Graphic];
      g.back() ^= 1;
      WriteBytes(p.Update[TArchive::Graphic], g);
    }
    Updater next(RealFileSystem(), p.Root);
    next.HistoryFolder = Utf8Of(state.Path());
    EXPECT_FALSE(next.Open()) << c.Name;
    EXPECT_EQ(next.Leftovers().Deleted.size(), c.Changed ? 0u : 3u) << c.Name;
    EXPECT_EQ(next.Leftovers().Kept.size(), c.Changed ? 3u : 0u) << c.Name;
  }
}

}  // namespace
