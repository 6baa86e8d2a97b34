// The main window: a start button, a progress bar, the instructions and the
// credit block. It holds the one Updater of the program.
#pragma once

#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/SpeedButton.h"
#include "updater/Updater.h"
#include "updater/WindowAdvice.h"

class TForm1 : public TForm {
 public:
  TForm1();

  TSpeedButton* SpeedButton5 = nullptr;
  TLabel* Label2 = nullptr;
  TProgressBar* ProgressBar1 = nullptr;
  TLabel* Label1 = nullptr;
  TPanel* Panel1 = nullptr;
  TLabel* Label6 = nullptr;
  TLabel* Label7 = nullptr;

  void SpeedButton5Click(TControl* Sender);
  void FormShow(TForm* Sender);

 private:
  // The facts the advice under an error needs, as things stand.
  WindowAdviceFacts AdviceFacts();
  // True to merge: the set is not one the client holds already, or the
  // player chose to add it again.
  bool ConfirmAgain();

  Updater Updater_;
};

extern TForm1* Form1;
