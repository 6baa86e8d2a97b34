#include "shell/Form1.h"

#include "platform/Utf.h"
#include "platform/ui/Application.h"
#include "shell/Texts.h"
#include "updater/WindowAdvice.h"
#include "updater/history/RefusalError.h"
#include "updater/messages/Messages.h"

namespace {
// Message-box flags: OK alone, without and with the information icon.
const UINT kPlainBox = 0;
const UINT kInformationBox = 0x40;
// Yes and No, "No" the default: a set merged again is added twice.
const UINT kQuestionBox = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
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
  // Under an error's own text: what happened and what the player can do.
  Application->ErrorAdvice = [this](const std::exception& error) {
    try {
      return Utf8ToWide(WindowAdvice(error, AdviceFacts()));
    } catch (const std::exception&) {
      return std::wstring();  // a hint only: never in the error's way
    }
  };
}

WindowAdviceFacts TForm1::AdviceFacts() {
  WindowAdviceFacts facts;
  facts.Paths = Updater_.Paths();
  facts.RolledBack = Updater_.State() == Updater::TState::MergeFailed;
  // Measured through the files the Updater holds: Windows refuses to open
  // them again while they are held unshared.
  facts.SetBytes = Updater_.UpdateSetBytes();
  facts.Drive = DriveOf(RealFileSystem().FullPath(facts.Paths.Root));
  return facts;
}

bool TForm1::ConfirmAgain() {
  const std::optional<MergeRecord> earlier = Updater_.EarlierMerge();
  if (!earlier) return true;
  const std::string text = Say(TLanguage::Chinese, TMsg::AskMergeAgain,
                               {ReadableLocalChinese(earlier->Time)});
  return Application->ShowMessageBox(Utf8ToWide(text), kNoUpdateSetCaption,
                                     kQuestionBox) == IDYES;
}

void TForm1::FormShow(TForm* /*Sender*/) {
  if (!Updater_.Open()) {
    // Under the fixed text: where the set may be instead.
    const std::string hint =
        NoUpdateSetAdvice(RealFileSystem(), Updater_.Paths());
    Application->ShowMessageBox(
        kNoUpdateSetText + (hint.empty() ? L"" : L"\n\n" + Utf8ToWide(hint)),
        kNoUpdateSetCaption, kPlainBox);
    Application->Terminate();
  }
}

void TForm1::SpeedButton5Click(TControl* /*Sender*/) {
  SpeedButton5->SetEnabled(false);
  // A set this client holds already is added again only when the player
  // says so; "No" leaves everything as it was.
  if (!ConfirmAgain()) {
    Application->Terminate();
    return;
  }
  try {
    Updater_.Merge(
        [this](int32_t percent) { ProgressBar1->SetPosition(percent); });
  } catch (...) {
    // Rolled back: the bar shows what the client holds of the set, none.
    if (Updater_.State() == Updater::TState::MergeFailed)
      ProgressBar1->SetPosition(0);
    throw;
  }
  Application->ShowMessageBox(kCompleteText, kCompleteCaption, kInformationBox);
  Updater_.Finish();
  Application->Terminate();
}
