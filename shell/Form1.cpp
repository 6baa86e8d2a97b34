#include "shell/Form1.h"

#include "platform/ui/Application.h"
#include "shell/Texts.h"

namespace {
// Message-box flags: OK alone, without and with the information icon.
const UINT kPlainBox = 0;
const UINT kInformationBox = 0x40;
}  // namespace

TForm1* Form1 = nullptr;

TForm1::TForm1() : TForm(L"TFORM1") {
  Bind("SpeedButton5", SpeedButton5);
  Bind("Label2", Label2);
  Bind("ProgressBar1", ProgressBar1);
  Bind("Label1", Label1);
  Bind("Panel1", Panel1);
  Bind("Label6", Label6);
  Bind("Label7", Label7);
  BindHandler("SpeedButton5Click", [this] { SpeedButton5Click(SpeedButton5); });
  BindHandler("FormShow", [this] { FormShow(this); });
}

void TForm1::FormShow(TForm* /*Sender*/) {
  if (!Updater_.Open()) {
    Application->ShowMessageBox(kNoUpdateSetText, kNoUpdateSetCaption,
                                kPlainBox);
    Application->Terminate();
  }
}

void TForm1::SpeedButton5Click(TControl* /*Sender*/) {
  SpeedButton5->SetEnabled(false);
  Updater_.Merge(
      [this](int32_t percent) { ProgressBar1->SetPosition(percent); });
  Application->ShowMessageBox(kCompleteText, kCompleteCaption, kInformationBox);
  Updater_.Finish();
  Application->Terminate();
}
