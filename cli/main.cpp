#include "cli/Run.h"
#include "platform/Console.h"

int main(int argc, char** argv) {
  return RunCli(ConsoleArguments(argc, argv), RealFileSystem(), UserLanguage());
}
