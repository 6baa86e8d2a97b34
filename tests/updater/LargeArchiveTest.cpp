// Client data files that have reached 4 GiB can take no more addresses: the
// pass stops with an error naming the file and leaves everything as it was.
// Sparse files on the real file system stand in for the large archives.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/Fixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/Utf8Path.h"
#include "updater/Updater.h"
#include "updater/messages/Explain.h"
#include "updater/messages/UpdateErrors.h"

namespace {

const int64_t k4GiB = int64_t(1) << 32;

TEST(LargeArchive, DataFileAtFourGiBStopsThePass) {
  struct Case {
    const char* Name;
    TArchive File;  // a client data file
    int64_t Size;
    bool Fails;
  } cases[] = {
      {"graphic data just below", TArchive::Graphic, k4GiB - 1, false},
      {"graphic data at 4 GiB", TArchive::Graphic, k4GiB + 1, true},
      {"animation data at 4 GiB", TArchive::Anime, k4GiB + 3, true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const UpdatePaths p(Utf8Of(dir.Path()));
    FileSet s = ClientOf(12, 3, 1, 0);
    s.Ainfo = Anim(0, 1, 1);
    s.A = Cat({Header(1, 2), Frame(0, 3)});
    s.Ginfo = GraphicInfo(0, 0, 4, 4);
    s.G = Pattern(4, 5);
    for (ArchiveFile f : kArchiveFiles) WriteBytes(p.Of(f), s.Of(f));
    std::error_code error;
    std::filesystem::resize_file(PathFromUtf8(p.Client[c.File]), c.Size, error);
    if (error) GTEST_SKIP() << "no sparse files here";

    {
      Updater updater(RealFileSystem(), p.Root);
      ASSERT_TRUE(updater.Open());
      if (c.Fails) {
        try {
          updater.Merge(nullptr);
          ADD_FAILURE() << c.Name << ": no error";
        } catch (const EUpdateError& e) {
          EXPECT_NE(WindowText(e).find(p.Client[c.File]), std::string::npos)
              << WindowText(e);
        }
      } else {
        updater.Merge(nullptr);
      }
    }
    const int64_t grown = c.Fails ? 0 : 4;
    EXPECT_EQ(
        int64_t(std::filesystem::file_size(PathFromUtf8(p.Client[c.File]))),
        c.Size + (c.File == TArchive::Graphic ? grown : 0))
        << c.Name;
    EXPECT_EQ(ReadBytes(p.Client[TArchive::Animeinfo]).size(),
              c.Fails ? 12u : 24u)
        << c.Name;
    EXPECT_EQ(ReadBytes(p.Client[TArchive::Graphicinfo]).size(),
              c.Fails ? 40u : 80u)
        << c.Name;
  }
}

}  // namespace
