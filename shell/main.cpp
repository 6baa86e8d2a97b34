// Program entry: the application under its title, the main window built
// from its layout, then the message loop.
#include "platform/ui/Application.h"
#include "platform/ui/Gbk.h"
#include "shell/Form1.h"
#include "shell/Texts.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  Application->Initialize();
  Application->SetTitle(GbkToWide(kApplicationTitle));
  Application->CreateForm(Form1);
  Application->Run();
  return 0;
}
