#include "cli/Run.h"
#include "platform/Console.h"

int main(int argc, char** argv) {
  const TLanguage language = UserLanguage();
  const int status =
      RunCli(ConsoleArguments(argc, argv), RealFileSystem(), language);
  // Started by a double-click, its console would close with it, taking
  // what it said along.
  if (ConsoleOwnedAlone()) WaitForKey(Say(language, TMsg::PressAKey));
  return status;
}
