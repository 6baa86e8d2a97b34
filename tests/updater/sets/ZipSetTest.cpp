// An update set given as a zip: found at the root or in a folder at any
// depth, checked whole (names, sizes, CRCs) and unpacked into a fresh
// temporary folder, or refused with nothing written outside that folder and
// the folder gone.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/Exceptions.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/ZipWriter.h"
#include "updater/messages/Explain.h"
#include "updater/messages/UpdateErrors.h"
#include "updater/sets/PreparedSet.h"
#include "updater/sets/ZipArchive.h"

namespace {

// Zips are built in memory, whole or with one chosen defect, and each is given to PreparedSet,
// which must unpack it or throw an EUpdateError with the expected id. Set makes the four entries
// and lets a callback spoil them, With adds a further entry, and Cases gathers the results,
// cutting or patching the bytes of a finished zip for damage that entries cannot express. The
// parameterized test then checks the unpacked data or the refusal, and in both cases that the zip
// is unchanged and writes stayed under tmp. The remaining tests cover message texts, several sets
// at once and progress.
const char* const kNames[] = {"Ainfo.bin", "A.bin", "Ginfo.bin", "G.bin"};

// The four files of a set (any bytes: the zip layer does not read them),
// under folder, each entry changed by change.
std::vector<ZipSpecEntry> Set(const std::string& folder = "",
                              void (*change)(ZipSpecEntry&, size_t) = nullptr) {
  std::vector<ZipSpecEntry> entries;
  for (size_t k = 0; k < 4; ++k) {
    ZipSpecEntry e;
    e.Name = folder + kNames[k];
    // Sizes 1000, 4000, 7000 and 10000, each from its own seed, so files swapped with one another
    // would be noticed. The seeds are fixed, so a later call of Set gives the same data to compare
    // with.
    e.Data = RandomBytes(1000 + 3000 * k, uint32_t(k + 1));
    // Runs once name and data are filled in, so a change can alter or replace either. It is a
    // plain function pointer: the lambdas passed here cannot capture.
    if (change) change(e, k);
    entries.push_back(e);
  }
  return entries;
}

// flags: ORed into the entry's (0x800: its name is UTF-8).
std::vector<ZipSpecEntry> With(std::vector<ZipSpecEntry> entries,
                               const std::string& name, uint16_t flags = 0) {
  ZipSpecEntry e;
  e.Name = name;
  e.ExtraFlags = flags;
  e.Data = RandomBytes(10, 9);
  entries.push_back(e);
  return entries;
}

struct ZipCase {
  const char* Name;
  Bytes Zip;
  TMsg Refusal;  // Text: unpacked
  // The most bytes any file may be given (a zip must not fill the disk by
  // lying about a size); negative: no bound of its own.
  int64_t MostWritten = -1;
};

std::vector<ZipCase> Cases() {
  const TMsg ok = TMsg::Text;
  std::vector<ZipCase> c = {
      {"at the root", MakeZip(Set()), ok},
      {"in one folder", MakeZip(Set("set/")), ok},
      {"names in another case",
       MakeZip(Set("Set/",
                   [](ZipSpecEntry& e, size_t) {
                     for (char& ch : e.Name) ch = char(toupper(ch));
                   })),
       ok},
      {"stored",
       MakeZip(Set("", [](ZipSpecEntry& e, size_t) { e.Deflate = false; })),
       ok},
      {"with data descriptors",
       MakeZip(Set("", [](ZipSpecEntry& e, size_t) { e.Descriptor = true; })),
       ok},
      {"beside other files", MakeZip(With(Set("s/"), "s/readme.txt")), ok},
      {"two folders down", MakeZip(Set("a/b/")), ok},
      {"three folders down, beside a G.bin higher up",
       MakeZip(With(With(Set("a/b/c/"), "a/readme.txt"), "a/G.bin")), ok},
      {"two sets at different depths", MakeZip([] {
         auto a = Set("a/"), b = Set("a/b/");
         a.insert(a.end(), b.begin(), b.end());
         return a;
       }()),
       TMsg::SetTwice},
      {"the set split between depths",
       MakeZip(Set("a/",
                   [](ZipSpecEntry& e, size_t k) {
                     if (k == 2) e.Name = "a/b/" + e.Name;
                   })),
       TMsg::SetIncomplete},
      {"no set", MakeZip(With({}, "readme.txt")), TMsg::SetNotFound},
      {"two sets", MakeZip([] {
         auto a = Set("x/"), b = Set("y/");
         a.insert(a.end(), b.begin(), b.end());
         return a;
       }()),
       TMsg::SetTwice},
      {"the set split between folders",
       MakeZip(
           Set("", [](ZipSpecEntry& e,
                      size_t k) { e.Name = (k == 0 ? "x/" : "y/") + e.Name; })),
       TMsg::SetIncomplete},
      {"a bad CRC",
       MakeZip(Set("",
                   [](ZipSpecEntry& e, size_t k) {
                     if (k == 3) e.CrcXor = 1;
                   })),
       TMsg::ZipEntryCrc},
      {"a bad CRC in a descriptor",
       MakeZip(Set("",
                   [](ZipSpecEntry& e, size_t k) {
                     e.Descriptor = true;
                     if (k == 2) e.CrcXor = 0x80000000;
                   })),
       TMsg::ZipEntryCrc},
      {"a size that disagrees",
       MakeZip(Set("",
                   [](ZipSpecEntry& e, size_t k) {
                     if (k == 1) e.SizeDelta = -1;
                   })),
       TMsg::ZipEntrySize},
      {"a size larger than the data",
       MakeZip(Set("",
                   [](ZipSpecEntry& e, size_t k) {
                     if (k == 1) e.SizeDelta = 5;
                   })),
       TMsg::ZipEntrySize},
      {"a stored size that disagrees",
       MakeZip(Set("",
                   [](ZipSpecEntry& e, size_t k) {
                     e.Deflate = false;
                     if (k == 0) e.SizeDelta = 1;
                   })),
       TMsg::ZipEntrySize},
      {"a local header that disagrees",
       MakeZip(Set("",
                   [](ZipSpecEntry& e, size_t k) {
                     if (k == 2) e.LocalSizeDelta = 1;
                   })),
       TMsg::ZipHeaderMismatch},
      {"an encrypted entry",
       MakeZip(Set("",
                   [](ZipSpecEntry& e, size_t k) {
                     if (k == 1) e.ExtraFlags = 1;
                   })),
       TMsg::ZipEncrypted},
      {"../x", MakeZip(With(Set(), "../x")), TMsg::ZipUnsafeName},
      {"set/../../x", MakeZip(With(Set(), "set/../../x")), TMsg::ZipUnsafeName},
      {"/abs", MakeZip(With(Set(), "/abs")), TMsg::ZipUnsafeName},
      {"C:\\x", MakeZip(With(Set(), "C:\\x")), TMsg::ZipUnsafeName},
      {"C:x", MakeZip(With(Set(), "C:x")), TMsg::ZipUnsafeName},
      {"a\\..\\..\\x", MakeZip(With(Set(), "a\\..\\..\\x")),
       TMsg::ZipUnsafeName},
      {"a NUL byte", MakeZip(With(Set(), std::string("x\0/../../y", 10))),
       TMsg::ZipUnsafeName},
      // Names as Chinese Windows writes them, in its code page and without
      // the UTF-8 flag: a trail byte 0x5C is part of a character (GBK 誠
      // D5 5C; Big5 功 A5 5C, 許 B3 5C, 蓋 BB 5C).
      {"a GBK name with a trail byte 0x5C beside the set",
       MakeZip(With(Set(), "\xd5\\.txt")), ok},
      {"the set in a folder named in GBK with a trail byte 0x5C",
       MakeZip(Set("\xd5\\/")), ok},
      {"a Big5 name with trail bytes 0x5C beside the set",
       MakeZip(With(Set("\xa5\\/"), "\xa5\\/\xb3\\\xbb\\.txt")), ok},
      {"a backslash in an ASCII name", MakeZip(With(Set(), "read\\me.txt")),
       TMsg::ZipUnsafeName},
      {"a backslash after a byte that leads no character",
       MakeZip(With(Set(), "\xff\\x")), TMsg::ZipUnsafeName},
      {"a backslash after a GBK character", MakeZip(With(Set(), "\xb8\xfc\\x")),
       TMsg::ZipUnsafeName},
      // Read as Big5, 81 stands alone (81 is no Big5 trail byte) and 81 A1
      // is a character: the 5C after it goes up a folder, as GBK, which
      // reads 81 81 and A1 5C, never does.
      {"a .. part in the Big5 reading alone",
       MakeZip(With(Set(), "\x81\x81\xa1\\../x")), TMsg::ZipUnsafeName},
      {"a .. part in the GBK reading", MakeZip(With(Set(), "\x81\x81\\../x")),
       TMsg::ZipUnsafeName},
      // 中 in UTF-8 (E4 B8 AD) ends in a byte that GBK and Big5 read as a
      // lead byte: unflagged, as some archivers write UTF-8, it is still
      // read as UTF-8 too.
      {"a backslash after UTF-8 without the flag",
       MakeZip(With(Set(), "\xe4\xb8\xad\\x")), TMsg::ZipUnsafeName},
      {"a trail byte 0x5C in a name flagged UTF-8",
       MakeZip(With(Set(), "\xd5\\.txt", 0x800)), TMsg::ZipUnsafeName},
      {"an unsafe name of the set's own",
       MakeZip(Set("",
                   [](ZipSpecEntry& e, size_t k) {
                     if (k == 3) e.Name = "../G.bin";
                   })),
       TMsg::ZipUnsafeName},
      {"local flags that disagree with the directory",
       MakeZip(Set("",
                   [](ZipSpecEntry& e, size_t k) {
                     if (k == 1) e.LocalFlagsXor = 8;  // a data descriptor
                   })),
       TMsg::ZipHeaderMismatch},
      {"bytes after a deflate stream",
       MakeZip(Set("",
                   [](ZipSpecEntry& e, size_t k) {
                     if (k == 2) e.Trailing = RandomBytes(7, 5);
                   })),
       TMsg::ZipEntryCorrupt},
      {"a central record past the directory", MakeZip(Set(), ZipSpecEnd{-3, 0}),
       TMsg::ZipDirectoryDamaged},
      {"an end record of a zip split over disks",
       MakeZip(Set(), ZipSpecEnd{0, 1}), TMsg::ZipSpanned},
      {"not a zip", RandomBytes(5000, 3), TMsg::ZipNotAZip},
      {"empty", Bytes(), TMsg::ZipNotAZip},
  };
  // Cut short: the end record gone, or the data past a directory that
  // still names it.
  Bytes whole = MakeZip(Set());
  c.push_back(
      {"cut short", Bytes(whole.begin(), whole.end() - 30), TMsg::ZipNotAZip});
  c.push_back({"cut at half", Bytes(whole.begin(), whole.begin() + 5000),
               TMsg::ZipNotAZip});
  // The directory points past its end: its offset raised by one.
  Bytes moved = whole;
  moved[moved.size() - 6] += 1;
  c.push_back({"a directory past its end", moved, TMsg::ZipDirectoryDamaged});
  // The first entry's deflate stream begins with a block of the reserved
  // type, which no inflater takes (its data follows the 30-byte local
  // header and the name).
  Bytes garbled = whole;
  garbled[30 + std::string(kNames[0]).size()] = 0x07;
  c.push_back({"damaged compressed data", garbled, TMsg::ZipEntryCorrupt});
  // An entry that inflates to far more than its recorded size: refused
  // before any byte past that size is written.
  std::vector<ZipSpecEntry> lying = Set();
  lying[3].Data = RandomBytes(300000, 8);
  lying[3].SizeDelta = -200000;
  c.push_back({"an entry inflating past its recorded size", MakeZip(lying),
               TMsg::ZipEntrySize, 100000});
  return c;
}

void PrintTo(const ZipCase& c, std::ostream* os) { *os << c.Name; }

class ZipSetTest : public ::testing::TestWithParam<ZipCase> {};

TEST_P(ZipSetTest, UnpacksOrRefusesLeavingNothingBehind) {
  const ZipCase& c = GetParam();
  MemoryFileSystem fs;
  fs.Folders.insert("tmp");
  fs.Put("set.zip", c.Zip);
  const std::string tmp = std::string("tmp") + kPathDelimiter;
  std::set<std::string> written;
  std::map<std::string, int64_t> bytes;  // written to each file
  fs.Hook = [&](const MemoryFileSystem::TCall& call) -> int64_t {
    if (call.Op == MemoryFileSystem::TOp::Write) {
      written.insert(call.Path);
      bytes[call.Path] += int64_t(call.Count);
    }
    return -1;
  };
  const SetSource source{SetSource::TKind::Zip, "set.zip"};
  if (c.Refusal == TMsg::Text) {
    std::string folder;
    {
      PreparedSet set(fs, source);
      folder = set.Folder();
      EXPECT_EQ(folder.rfind(tmp, 0), 0u) << folder;
      const std::vector<ZipSpecEntry> want = Set();
      const UpdatePaths paths = set.Paths("client");
      for (size_t k = 0; k < 4; ++k) {
        ASSERT_TRUE(fs.Has(paths.Update[kArchives[k]])) << kNames[k];
        EXPECT_EQ(fs.Get(paths.Update[kArchives[k]]), want[k].Data)
            << kNames[k];
      }
      EXPECT_EQ(paths.Client[TArchive::Animeinfo].rfind("client", 0), 0u);
    }
    EXPECT_FALSE(fs.FolderExists(folder)) << "the folder is removed";
  } else {
    try {
      PreparedSet set(fs, source);
      FAIL() << "unpacked";
    } catch (const EUpdateError& e) {
      EXPECT_EQ(int(e.Id), int(c.Refusal))
          << ExplainError(e, TLanguage::English);
      ASSERT_FALSE(e.Values.empty());
      EXPECT_EQ(e.Values[0].Text(), "set.zip") << "the message names the zip";
    }
    EXPECT_EQ(fs.Files.size(), 1u) << "nothing left but the zip";
    EXPECT_EQ(fs.Folders, std::set<std::string>{"tmp"});
  }
  EXPECT_EQ(fs.Get("set.zip"), c.Zip) << "the zip is kept as it was";
  if (c.MostWritten >= 0) {
    for (const auto& [path, n] : bytes)
      EXPECT_LE(n, c.MostWritten) << "written to " << path;
  }
  for (const std::string& path : written)
    EXPECT_EQ(path.rfind(tmp, 0), 0u) << "written outside: " << path;
}

INSTANTIATE_TEST_SUITE_P(Zips, ZipSetTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) {
                           std::string name;
                           // GoogleTest allows only letters, digits and underscores in a test
                           // name: "at the root" becomes at_the_root_0. The index keeps names
                           // apart that turn out equal. The cast matters because isalnum is
                           // undefined for negative values.
                           for (const char* p = info.param.Name; *p; ++p)
                             name += isalnum(uint8_t(*p)) ? *p : '_';
                           return name + "_" + std::to_string(info.index);
                         });

TEST(ZipSetTest, MessagesNameTheZipAndTheEntry) {
  const std::string text =
      Say(TLanguage::English, TMsg::ZipEntryCrc, {"d/set.zip", "G.bin"});
  EXPECT_EQ(text,
            "d/set.zip is damaged: entry G.bin fails its CRC check: download "
            "the set again");
  // The explicit length 4 keeps the NUL inside the string; without it the name would end after the
  // first letter.
  EXPECT_EQ(ShownEntryName(std::string("a\0b\x01", 4)), "a\\x00b\\x01");
  EXPECT_EQ(ShownEntryName("\xb8\xfc\xd0\xc2/Ainfo.bin"),
            "\\xb8\\xfc\\xd0\\xc2/Ainfo.bin");  // GBK, not UTF-8
  EXPECT_EQ(ShownEntryName("更新/Ainfo.bin"), "更新/Ainfo.bin");
}

TEST(ZipSetTest, SeveralSetsAreAllCheckedBeforeAnyIsUsed) {
  MemoryFileSystem fs;
  fs.Folders.insert("tmp");
  fs.Put("good.zip", MakeZip(Set()));
  fs.Put("bad.zip", MakeZip(Set("", [](ZipSpecEntry& e, size_t k) {
           if (k == 0) e.CrcXor = 4;
         })));
  // The good zip is listed first, so a refusal of the second must also undo what was unpacked for
  // the first.
  EXPECT_THROW(PrepareSets(fs, {{SetSource::TKind::Zip, "good.zip"},
                                {SetSource::TKind::Zip, "bad.zip"}}),
               EUpdateError);
  EXPECT_EQ(fs.Files.size(), 2u) << "the good set's unpacked files removed";
  EXPECT_EQ(fs.Folders, std::set<std::string>{"tmp"});
}

TEST(ZipSetTest, ProgressOfSetKOfNIsItsShareOfTheWhole) {
  std::vector<int32_t> seen;
  const TProgressEvent all = [&seen](int32_t p) { seen.push_back(p); };
  // Set k of n at p percent reports (100k + p) / n: the second of two at 50 gives 150 / 2 = 75.
  // The last of three must end at exactly 100, which adding up rounded shares of 33 would miss.
  SetProgress(all, 0, 2)(0);
  SetProgress(all, 0, 2)(100);
  SetProgress(all, 1, 2)(50);
  SetProgress(all, 1, 2)(100);
  SetProgress(all, 2, 3)(100);
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 50, 75, 100, 100}));
  // With no callback the result is empty too, so a caller can test it before calling.
  EXPECT_FALSE(SetProgress(nullptr, 0, 1));
}

}  // namespace
