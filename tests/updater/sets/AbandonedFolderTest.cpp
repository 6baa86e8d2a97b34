// The folders that runs killed while they used a zip's set leave in the
// temporary folder: the next run that prepares sets removes them, and
// nothing else (not a folder that a running copy uses, not one whose claim
// its run may not have taken yet, not what other programs keep there).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "tests/support/MemoryFileSystem.h"
#include "tests/support/ZipWriter.h"
#include "updater/sets/PreparedSet.h"

namespace {

using TOp = MemoryFileSystem::TOp;

Bytes SetZip() {
  std::vector<ZipSpecEntry> entries;
  const char* const names[] = {"Ainfo.bin", "A.bin", "Ginfo.bin", "G.bin"};
  for (size_t k = 0; k < 4; ++k) {
    ZipSpecEntry e;
    e.Name = names[k];
    e.Data = RandomBytes(500 + 700 * k, uint32_t(k + 11));
    entries.push_back(e);
  }
  return MakeZip(entries);
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() &&
         s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool Inside(const std::string& path, const std::string& folder) {
  return path == folder || path.rfind(folder + kPathDelimiter, 0) == 0;
}

// The files at path or inside it, with their bytes.
std::map<std::string, Bytes> FilesAt(const MemoryFileSystem& fs,
                                     const std::string& path) {
  std::map<std::string, Bytes> out;
  for (const auto& [name, bytes] : fs.Files)
    if (Inside(name, path)) out[name] = bytes;
  return out;
}

// Where a run is killed: just before its call of Op on a path ending in
// PathEnd.
struct TKill {
  TOp Op;
  std::string PathEnd;
};
struct Killed {};

// Leaves in fs what a run that unpacks a zip leaves when killed at `at`
// (none: with its set unpacked): its files and folders as they were then,
// every file it held let go. Returns its folder.
std::string LeaveKilledRun(MemoryFileSystem& fs, std::optional<TKill> at) {
  fs.Put("killed.zip", SetZip());
  std::map<std::string, Bytes> files;
  std::set<std::string> folders;
  bool taken = false;
  const auto take = [&] {
    files = fs.Files;
    folders = fs.Folders;
    taken = true;
  };
  fs.Hook = [&](const MemoryFileSystem::TCall& call) -> int64_t {
    if (at && !taken && call.Op == at->Op && EndsWith(call.Path, at->PathEnd)) {
      take();
      throw Killed();
    }
    return -1;
  };
  try {
    PreparedSet run(fs, {SetSource::TKind::Zip, "killed.zip"});
    take();
  } catch (const Killed&) {
  }
  fs.Hook = nullptr;
  EXPECT_TRUE(taken);
  fs.Files = files;
  fs.Folders = folders;
  return fs.Temp + kPathDelimiter + "graphic-updater-" +
         std::to_string(fs.UniqueFolders);
}

// What a case keeps alive while the run under test works.
using TKeep = std::vector<std::shared_ptr<void>>;

struct LeftCase {
  const char* Name;
  // Puts it in fs's temporary folder; returns its path.
  std::function<std::string(MemoryFileSystem&, TKeep&)> Leave;
  bool Removed;
};

std::function<std::string(MemoryFileSystem&, TKeep&)> KilledAt(
    std::optional<TKill> at) {
  return [at](MemoryFileSystem& fs, TKeep&) { return LeaveKilledRun(fs, at); };
}

// The folder a killed run left, its files moved to a folder named name.
std::string MovedTo(MemoryFileSystem& fs, const std::string& name) {
  const std::string from = LeaveKilledRun(fs, std::nullopt);
  const std::string to = fs.Temp + kPathDelimiter + name;
  for (const auto& [path, bytes] : FilesAt(fs, from)) {
    fs.Files[to + path.substr(from.size())] = bytes;
    fs.Files.erase(path);
  }
  fs.Folders.erase(from);
  fs.Folders.insert(to);
  return to;
}

const std::vector<LeftCase>& Cases() {
  static const std::vector<LeftCase> cases = {
      {"a run killed while unpacking", KilledAt(TKill{TOp::Write, "G.bin"}),
       true},
      {"a run killed before unpacking", KilledAt(TKill{TOp::Open, "Ainfo.bin"}),
       true},
      {"a run killed with its set unpacked", KilledAt(std::nullopt), true},
      // Its claim made but not yet marked: it may be a run that has made
      // it and not yet taken it.
      {"a run killed before marking its claim",
       KilledAt(TKill{TOp::Write, "in-use.lock"}), false},
      {"a run killed before making its claim",
       KilledAt(TKill{TOp::Open, "in-use.lock"}), false},
      {"a set a running copy uses",
       [](MemoryFileSystem& fs, TKeep& keep) {
         fs.Put("running.zip", SetZip());
         const auto running = std::make_shared<PreparedSet>(
             fs, SetSource{SetSource::TKind::Zip, "running.zip"});
         keep.push_back(running);
         return running->Folder();
       },
       false},
      {"another program's folder that holds such a claim",
       [](MemoryFileSystem& fs, TKeep&) { return MovedTo(fs, "other-1"); },
       false},
      {"a claim marked otherwise",
       [](MemoryFileSystem& fs, TKeep&) {
         const std::string folder = LeaveKilledRun(fs, std::nullopt);
         for (auto& [path, bytes] : FilesAt(fs, folder))
           if (EndsWith(path, "in-use.lock"))
             for (uint8_t& b : fs.Files[path]) b = uint8_t(b ^ 0x20);
         return folder;
       },
       false},
      {"a file named as the tool names its folders",
       [](MemoryFileSystem& fs, TKeep&) {
         const std::string path =
             fs.Temp + kPathDelimiter + "graphic-updater-file";
         fs.Put(path, RandomBytes(100, 4));
         return path;
       },
       false},
  };
  return cases;
}

struct Left {
  std::string Path;
  std::map<std::string, Bytes> Files;
  bool Removed;
  const char* Name;
};

// Leaves the cases in fs, in the order given, each as it lies before the
// run under test.
std::vector<Left> LeaveAll(MemoryFileSystem& fs,
                           const std::vector<LeftCase>& cases, TKeep& keep) {
  std::vector<Left> left;
  for (const LeftCase& c : cases) {
    const std::string path = c.Leave(fs, keep);
    EXPECT_TRUE(fs.FolderExists(path) || fs.Has(path)) << c.Name;
    left.push_back({path, {}, c.Removed, c.Name});
  }
  for (Left& l : left) l.Files = FilesAt(fs, l.Path);
  return left;
}

// A run prepares a zip's set: each left thing is gone or as it was, and the
// run removed nothing else.
void RunAndCheck(MemoryFileSystem& fs, const std::vector<Left>& left) {
  std::vector<std::string> removed;
  fs.Hook = [&](const MemoryFileSystem::TCall& call) -> int64_t {
    if (call.Op == TOp::Delete) removed.push_back(call.Path);
    return -1;
  };
  fs.Put("set.zip", SetZip());
  {
    const auto sets = PrepareSets(fs, {{SetSource::TKind::Zip, "set.zip"}});
    const UpdatePaths paths = sets[0]->Paths("client");
    for (TArchive k : kArchives)
      EXPECT_TRUE(fs.Has(paths.Update[k])) << "the run's own set unpacked";
  }
  fs.Hook = nullptr;
  for (const Left& l : left) {
    if (l.Removed) {
      EXPECT_TRUE(FilesAt(fs, l.Path).empty()) << l.Name;
      EXPECT_FALSE(fs.FolderExists(l.Path)) << l.Name;
    } else {
      EXPECT_EQ(FilesAt(fs, l.Path), l.Files) << l.Name;
      EXPECT_TRUE(fs.FolderExists(l.Path) || fs.Has(l.Path)) << l.Name;
    }
  }
  for (const std::string& path : removed) {
    bool allowed = false;
    for (const Left& l : left) allowed |= l.Removed && Inside(path, l.Path);
    // The run's own folder, removed as its set is let go.
    allowed |= Inside(path, fs.Temp + kPathDelimiter + "graphic-updater-" +
                                std::to_string(fs.UniqueFolders));
    EXPECT_TRUE(allowed) << "removed " << path;
  }
}

void PrintTo(const LeftCase& c, std::ostream* os) { *os << c.Name; }

class AbandonedFolderTest : public ::testing::TestWithParam<LeftCase> {};

TEST_P(AbandonedFolderTest, RemovedOnlyWhenARunKilledLeftIt) {
  MemoryFileSystem fs;
  fs.Folders.insert(fs.Temp);
  TKeep keep;
  const std::vector<Left> left = LeaveAll(fs, {GetParam()}, keep);
  RunAndCheck(fs, left);
  const bool running = !keep.empty();
  keep.clear();
  if (running) {
    EXPECT_FALSE(fs.FolderExists(left[0].Path))
        << "a running copy's folder goes as that copy lets its set go";
  }
}

INSTANTIATE_TEST_SUITE_P(Left, AbandonedFolderTest,
                         ::testing::ValuesIn(Cases()), [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param.Name; *p; ++p)
                             name += isalnum(uint8_t(*p)) ? *p : '_';
                           return name;
                         });

// All at once, in either order: one that stays does not stop the run from
// removing those after it.
TEST(AbandonedFolderTest, EachOfManyRemovedOrLeftAsItsCaseSays) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "in order");
    std::vector<LeftCase> cases = Cases();
    if (reversed) std::reverse(cases.begin(), cases.end());
    MemoryFileSystem fs;
    fs.Folders.insert(fs.Temp);
    TKeep keep;
    RunAndCheck(fs, LeaveAll(fs, cases, keep));
  }
}

// A run without zips removes them as well (the window prepares its sets,
// none or some, at every start), and a temporary folder that cannot be
// listed stops nothing.
TEST(AbandonedFolderTest, RemovedWithNoZipToUnpackAndNoTemporaryFolder) {
  MemoryFileSystem fs;
  fs.Folders.insert(fs.Temp);
  const std::string left = LeaveKilledRun(fs, std::nullopt);
  ASSERT_TRUE(fs.FolderExists(left));
  EXPECT_TRUE(PrepareSets(fs, {}).empty());
  EXPECT_FALSE(fs.FolderExists(left));
  MemoryFileSystem none;
  none.Temp = "missing";
  EXPECT_NO_THROW(PrepareSets(none, {}));
}

}  // namespace
