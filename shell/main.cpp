// Program entry: the application under its title, the main window built
// from its layout, then the message loop.
#include <stdlib.h>

#include "platform/Stream.h"
#include "platform/Utf.h"
#include "platform/ui/Application.h"
#include "shell/Form1.h"
#include "shell/Texts.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // A pass holds the window's thread by design: the merge runs inside the
  // click handler and only the progress bar repaints, by painting itself.
  // Windows would otherwise replace a window that has not read its messages
  // for five seconds by a frozen "not responding" ghost, hiding that bar.
  DisableProcessWindowsGhosting();
  Application->Initialize();
  Application->SetTitle(kApplicationTitle);
  // The window works on the system's files (the tests give it others).
  Application->CreateForm(Form1, RealFileSystem());
  // Files dropped onto the program in Explorer come as its arguments.
  for (int k = 1; k < __argc; ++k)
    if (__wargv && __wargv[k])
      Form1->Arguments.push_back(WideToUtf8(__wargv[k]));
  Application->Run();
  return 0;
}
