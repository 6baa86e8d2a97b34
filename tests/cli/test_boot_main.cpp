// The command-line tool as a test build: the same program, but the
// system's run taken from GRAPHIC_UPDATER_TEST_BOOT when it is set, so
// that a test of the whole program can stand for a restart (after the power
// cut it simulates) or for none. The release never reads it.
#include <cstdlib>

#include "cli/Run.h"
#include "platform/Console.h"
#include "platform/ForwardingFileSystem.h"

namespace {

class TestBootFileSystem : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::string BootIdentity() override {
    const char* given = std::getenv("GRAPHIC_UPDATER_TEST_BOOT");
    return given ? std::string(given) : Inner_.BootIdentity();
  }
};

}  // namespace

int main(int argc, char** argv) {
  TestBootFileSystem fileSystem(RealFileSystem());
  return RunCli(ConsoleArguments(argc, argv), fileSystem, UserLanguage());
}
