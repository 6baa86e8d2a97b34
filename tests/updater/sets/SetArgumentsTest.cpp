// What each argument of a run is (the client folder, an update set given as
// a folder or a zip), where the client is when none is named, and the
// set's files found in any case.
#include <gtest/gtest.h>

#include "tests/support/MemoryFileSystem.h"
#include "updater/sets/SetArguments.h"
#include "updater/sets/SetFiles.h"

namespace {

// Joins with the platform's own delimiter, so the paths laid down and the paths expected are spelt
// alike wherever the test runs.
std::string In(const std::string& folder, const std::string& name) {
  return folder + kPathDelimiter + name;
}

// A client folder (BIN/puk3 in it), a set folder, a zip, a text file, a
// folder with nothing of either.
void Lay(MemoryFileSystem& fs) {
  // Two clients, so that a case can name both at once, or name "game" while the program's folder
  // "prog" would also do as one.
  for (const char* client : {"game", "prog"}) {
    fs.Folders.insert(client);
    fs.Folders.insert(In(client, "BIN"));
    fs.Folders.insert(In(In(client, "BIN"), "puk3"));
  }
  // The four names differ in case on purpose: a lookup must return each path as it is spelt here,
  // "ainfo.BIN" and not "Ainfo.bin".
  fs.Put(In("dl", "ainfo.BIN"), Bytes(1));
  fs.Put(In("dl", "A.bin"), Bytes(1));
  fs.Put(In("dl", "Ginfo.bin"), Bytes(1));
  fs.Put(In("dl", "G.BIN"), Bytes(1));
  fs.Put(In("left", "G.bin"), Bytes(1));  // a set's rest, its index gone
  fs.Put("set.ZIP", Bytes(1));
  fs.Put("notes.txt", Bytes(1));
  fs.Put("新图档.RAR", Bytes(1));
  fs.Put(In("dl", "more.7z"), Bytes(1));
  // Given by its bare name, this file has no folder part, so the set expected from it is "F:.".
  fs.Put("Ainfo.bin", Bytes(1));              // in the current folder
  // Makes "game" a client that also holds a set's file. Naming the folder or this file must give
  // the client "game" and no set.
  fs.Put(In("game", "Ainfo.bin"), Bytes(1));  // the client's own set
  // What a folder of nothing counts as depends on the other arguments. Alone it is the client,
  // beside a client it goes to EmptySets, beside a set without a client it is refused as
  // NeitherClientNorSet, and two of them are refused as ExtraFolder.
  fs.Folders.insert("empty");
  fs.Folders.insert("emptied");
}

// One command line and its outcome. When Refusal is not Text, the test compares only the refusal,
// so Client and Sets stay empty in those cases.
struct ArgsCase {
  const char* Name;
  std::vector<std::string> Args;
  // Empty when unknown. It becomes the client only if no argument names one and it is a client
  // folder itself; "game" with BIN after it is not, so that case expects ".".
  std::string ProgramFolder;
  std::string Client;
  std::vector<std::string> Sets;  // "F:path" or "Z:path"
  TMsg Refusal = TMsg::Text;      // Text: resolved
  std::vector<std::string> EmptySets = {};
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name when a test fails.
void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.Name; }

class SetArgumentsTest : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(SetArgumentsTest, SortsTheArguments) {
  const ArgsCase& c = GetParam();
  MemoryFileSystem fs;
  Lay(fs);
  if (c.Refusal != TMsg::Text) {
    try {
      ResolveSetArguments(fs, c.Args, c.ProgramFolder);
      // Reached only if nothing was thrown. An exception of another type passes the catch below
      // and fails the test as well.
      FAIL() << "resolved";
    } catch (const ESetArgument& e) {
      EXPECT_EQ(int(e.Id), int(c.Refusal));
    }
    return;
  }
  const SetArguments a = ResolveSetArguments(fs, c.Args, c.ProgramFolder);
  EXPECT_EQ(a.Client, c.Client);
  // Each set is flattened to its kind and path, so one comparison checks both, and the order too:
  // "set.ZIP", "game", "dl" must give "Z:set.ZIP", "F:dl".
  std::vector<std::string> sets;
  for (const SetSource& s : a.Sets)
    sets.push_back((s.Kind == SetSource::TKind::Zip ? "Z:" : "F:") + s.Path);
  EXPECT_EQ(sets, c.Sets);
  // Checked for every resolved case, so a case that leaves EmptySets out asserts that none was
  // reported.
  EXPECT_EQ(a.EmptySets, c.EmptySets);
}

// The tests are named by index, since the cases' names hold spaces and colons, which GoogleTest
// does not accept. A case inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SetArgumentsTest,
    ::testing::Values(
        ArgsCase{"none", {}, "prog", ".", {}},
        ArgsCase{"a client folder", {"game"}, "prog", "game", {}},
        ArgsCase{"a folder of nothing is the client, as always",
                 {"empty"},
                 "prog",
                 "empty",
                 {}},
        ArgsCase{"a set folder: the program's folder is the client",
                 {"dl"},
                 "prog",
                 "prog",
                 {"F:dl"}},
        ArgsCase{"a set's rest is a set folder", {"left"}, "", ".", {"F:left"}},
        ArgsCase{"a zip: the current folder when the program's is no client",
                 {"set.ZIP"},
                 "game" + std::string(1, kPathDelimiter) + "BIN",
                 ".",
                 {"Z:set.ZIP"}},
        ArgsCase{"a zip, the program's folder unknown",
                 {"set.ZIP"},
                 "",
                 ".",
                 {"Z:set.ZIP"}},
        ArgsCase{"a client and sets in any order",
                 {"set.ZIP", "game", "dl"},
                 "prog",
                 "game",
                 {"Z:set.ZIP", "F:dl"}},
        ArgsCase{
            "two clients", {"game", "prog"}, "", "", {}, TMsg::ExtraFolder},
        ArgsCase{"a file that is no zip",
                 {"notes.txt"},
                 "",
                 "",
                 {},
                 TMsg::NotAFolder},
        ArgsCase{"a .rar", {"新图档.RAR"}, "", "", {}, TMsg::ArchiveNotRead},
        ArgsCase{"a .7z beside a set",
                 {"dl", In("dl", "more.7z")},
                 "",
                 "",
                 {},
                 TMsg::ArchiveNotRead},
        ArgsCase{"the four files dropped together: their folder, once",
                 {In("dl", "G.BIN"), In("dl", "ainfo.BIN"), In("dl", "A.bin"),
                  In("dl", "Ginfo.bin")},
                 "prog",
                 "prog",
                 {"F:dl"}},
        ArgsCase{"a set's file beside its folder: the folder, once",
                 {"dl", In("dl", "A.bin")},
                 "prog",
                 "prog",
                 {"F:dl"}},
        ArgsCase{"a set's file in the client root: the client",
                 {In("game", "Ainfo.bin")},
                 "prog",
                 "game",
                 {}},
        ArgsCase{"a set's file by its bare name: the current folder",
                 {"Ainfo.bin"},
                 "prog",
                 "prog",
                 {"F:."}},
        ArgsCase{"a client, a set and an emptied set's folder",
                 {"game", "emptied", "dl"},
                 "prog",
                 "game",
                 {"F:dl"},
                 TMsg::Text,
                 {"emptied"}},
        ArgsCase{"an emptied folder beside sets, no client: either",
                 {"dl", "emptied"},
                 "prog",
                 "",
                 {},
                 TMsg::NeitherClientNorSet},
        ArgsCase{"two folders of nothing",
                 {"empty", "emptied"},
                 "",
                 "",
                 {},
                 TMsg::ExtraFolder},
        ArgsCase{"missing", {"nowhere.zip"}, "", "", {}, TMsg::FolderNotFound},
        ArgsCase{"empty", {""}, "", "", {}, TMsg::EmptyFolder}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(SetFilesTest, TheSetsFilesAreFoundInAnyCase) {
  MemoryFileSystem fs;
  Lay(fs);
  const UpdatePaths p = SetPaths(fs, "game", "dl");
  EXPECT_EQ(p.UpdateIndex(), In("dl", "ainfo.BIN"));
  EXPECT_EQ(p.Update[TArchive::Anime], In("dl", "A.bin"));
  EXPECT_EQ(p.Update[TArchive::Graphicinfo], In("dl", "Ginfo.bin"));
  EXPECT_EQ(p.Update[TArchive::Graphic], In("dl", "G.BIN"));
  EXPECT_EQ(p.Root, "game");
  EXPECT_EQ(p.SetFolder, "dl");
  // rfind from position 0 matches only at the start, so this asks that the client's archive lie
  // under its BIN, whatever the rest of the path.
  EXPECT_EQ(p.Client[TArchive::Graphic].rfind(In("game", "BIN"), 0), 0u)
      << p.Client[TArchive::Graphic];
  EXPECT_TRUE(IsClientFolder(fs, "game"));
  EXPECT_FALSE(IsClientFolder(fs, "dl"));
}

}  // namespace
