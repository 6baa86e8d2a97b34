// A second copy of the command-line tool, started on the same folder while
// this process finishes its merge, must never merge the update set again:
// before each deletion of Finish it runs to its end and must be refused
// (the open error) or find no update set, leaving the client as the first
// merge left it. The copy is the graphic-updater program beside this test
// program; under Wine it is the Windows build.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/ForwardingFileSystem.h"
#include "tests/robustness/Samples.h"
#include "tests/support/ReferencePass.h"
#include "updater/Updater.h"

#ifdef _WIN32
#include "platform/Utf.h"
#include "tests/support/RunProcess-win32.h"
#include "tests/support/Utf8Path.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// The command-line tool in the folder of this test program.
std::filesystem::path ToolBesideThisProgram() {
#ifdef _WIN32
  return BesideThisProgram(L"graphic-updater.exe");
#else
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() /
         "graphic-updater";
#endif
}

// Runs the tool on folder, its output going to log; its exit status, or -1
// when it could not be started or did not exit by itself.
int RunTool(const std::filesystem::path& tool, const std::string& folder,
            const std::string& log) {
#ifdef _WIN32
  return RunWithOutputTo(tool, Utf8ToWide(folder), Utf8ToWide(log));
#else
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const std::string program = tool.string();
  std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                             const_cast<char*>(folder.c_str()), nullptr};
  pid_t child = 0;
  const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr,
                                 argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
#endif
}

// The real file system, but every deletion first runs a second copy of the
// tool on the same folder to its end.
class SecondCopyBeforeEachDeletion : public ForwardingFileSystem {
 public:
  SecondCopyBeforeEachDeletion(std::string folder, std::string log)
      : ForwardingFileSystem(RealFileSystem()),
        Folder_(std::move(folder)),
        Log_(std::move(log)) {}

  void RemoveFile(const std::string& path) override {
    Runs.push_back({path, RunTool(Tool_, Folder_, Log_), ReadText(Log_)});
    ForwardingFileSystem::RemoveFile(path);
  }

  struct TRun {
    std::string Before;  // the deletion it ran before
    int Status;
    std::string Output;
  };
  std::vector<TRun> Runs;

 private:
  static std::string ReadText(const std::string& path) {
    const Bytes b = ReadBytes(path);
    return std::string(b.begin(), b.end());
  }
  const std::filesystem::path Tool_ = ToolBesideThisProgram();
  std::string Folder_, Log_;
};

TEST(SecondCopy, StartedDuringFinishNeverMergesTheSetAgain) {
  DiskFolder f;
  TempDir logs;
  ASSERT_TRUE(std::filesystem::exists(ToolBesideThisProgram()))
      << Utf8Of(ToolBesideThisProgram());
  // The client after one merge, by the plain pass.
  MemoryFileSystem once;
  f.Files.PutInto(once, UpdatePaths());
  ReferenceMerge(once, UpdatePaths(), nullptr);
  const FileSet merged = Snapshot(once, UpdatePaths());

  SecondCopyBeforeEachDeletion fs(f.Paths.Root, logs / "second-copy.txt");
  Updater updater(fs, f.Paths.Root);
  ASSERT_TRUE(updater.Open());
  updater.Merge(nullptr);
  updater.Finish();

  const UpdatePaths& p = f.Paths;
  ASSERT_EQ(fs.Runs.size(), 4u);
  std::cout << "second copies exited:";
  for (const auto& run : fs.Runs) std::cout << " " << run.Status;
  std::cout << "\n";
  for (size_t k = 0; k < 4; ++k) {
    const auto& run = fs.Runs[k];
    EXPECT_EQ(run.Before, p.Update[kArchives[k]]);
    // 1: an update file could not be opened; 3: no update set.
    EXPECT_TRUE(run.Status == 1 || run.Status == 3)
        << "second copy before deleting " << run.Before << " exited "
        << run.Status << ":\n"
        << run.Output;
  }
  EXPECT_TRUE(SameClient(f.Now(), merged));
  EXPECT_TRUE(updater.UndeletedFiles().empty());
  for (size_t k = 0; k < 4; ++k)
    EXPECT_FALSE(RealFileSystem().FileExists(*f.All()[k])) << *f.All()[k];
}

}  // namespace
