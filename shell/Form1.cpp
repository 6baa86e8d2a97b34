#include "shell/Form1.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/Utf.h"
#include "platform/ui/Application.h"
#include "shell/Texts.h"
#include "shell/WindowAdvice.h"
#include "updater/messages/Explain.h"
#include "updater/messages/Messages.h"
#include "updater/text/Times.h"

namespace {
// Message-box flags: OK alone, without and with the information icon.
const UINT kPlainBox = 0;
const UINT kInformationBox = 0x40;
// Yes and No, "No" the default: a set merged again is added twice.
const UINT kQuestionBox = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
// Take out, Add again, Change nothing: the last the default.
const UINT kChoiceBox = MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3;
}  // namespace

TForm1* Form1 = nullptr;

TForm1::TForm1(TFileSystem& fileSystem)
    : TForm(L"TFORM1"), FileSystem_(fileSystem) {
  Bind("SpeedButton5", SpeedButton5);
  Bind("Label2", Label2);
  Bind("ProgressBar1", ProgressBar1);
  Bind("Label1", Label1);
  Bind("Panel1", Panel1);
  Bind("Label6", Label6);
  Bind("Label7", Label7);
  BindHandler("SpeedButton5Click", [this] { SpeedButton5Click(SpeedButton5); });
  BindHandler("FormShow", [this] { FormShow(this); });
  // An error's text, told in the window's words when it is shown.
  Application->ErrorMessage = [](const std::exception& error) {
    return Utf8ToWide(WindowText(error));
  };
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
  const SetInHand hand = Engine_ ? Engine_->InHand() : SetInHand();
  WindowAdviceFacts facts;
  facts.Paths = hand.Paths;
  facts.RolledBack = hand.RolledBack;
  facts.SetBytes = hand.SetBytes;
  facts.Drive = DriveOf(FileSystem_.FullPath(facts.Paths.Root));
  return facts;
}

void TForm1::Progress(int32_t percent) { ProgressBar1->SetPosition(percent); }

void TForm1::SetBegins(const SetTurn& turn) {
  Asking_ = turn.N > 1 ? Say(TLanguage::Chinese, TMsg::AskWhichSet,
                             {std::to_string(turn.K + 1),
                              std::to_string(turn.N), SetName(turn.Source)})
                       : std::string();
}

bool TForm1::MergeAgain(const SetTurn& /*turn*/,
                        const EarlierMergeFound& found) {
  const std::string when = ReadableLocalChinese(found.Merge.Time);
  std::string text;
  switch (found.Relation) {
    case TSetRelation::OtherVersion:
      text = Say(TLanguage::Chinese, TMsg::AskMergeOtherVersion, {when});
      break;
    case TSetRelation::Prefix:
      text = Say(TLanguage::Chinese, TMsg::AskMergePart,
                 {when, std::to_string(found.MergedRecords)});
      break;
    case TSetRelation::SameSet:
    case TSetRelation::None:
      text = Say(TLanguage::Chinese, TMsg::AskMergeAgain, {when});
      break;
  }
  return Application->ShowMessageBox(Utf8ToWide(Asking_ + text),
                                     kNoUpdateSetCaption,
                                     kQuestionBox) == IDYES;
}

TEngineObserver::TAgainAnswer TForm1::AnswerAgain(
    const SetTurn& turn, const EarlierMergeFound& found) {
  if (!found.Undoable || found.Number <= 0 || !found.Elsewhere.empty())
    return MergeAgain(turn, found) ? TAgainAnswer::MergeAgain
                                   : TAgainAnswer::Leave;
  const TLanguage zh = TLanguage::Chinese;
  const std::string when = ReadableLocalChinese(found.Merge.Time);
  std::string text;
  switch (found.Relation) {
    case TSetRelation::OtherVersion:
      text = Say(zh, TMsg::AskTakeOutOrOtherVersion, {when});
      break;
    case TSetRelation::Prefix:
      text = Say(zh, TMsg::AskTakeOutOrPart,
                 {when, std::to_string(found.MergedRecords)});
      break;
    case TSetRelation::SameSet:
    case TSetRelation::None:
      text = Say(zh, TMsg::AskTakeOutOrAgain, {when});
      break;
  }
  const std::wstring labels[3] = {kTakeOutButton, kAddAgainButton,
                                  kChangeNothingButton};
  switch (Application->ShowChoiceBox(Utf8ToWide(Asking_ + text),
                                     kNoUpdateSetCaption, kChoiceBox, labels)) {
    case IDYES:
      TookOutTime_ = found.Merge.Time;
      return TAgainAnswer::TakeOut;
    case IDNO:
      return TAgainAnswer::MergeAgain;
    default:
      return TAgainAnswer::Leave;
  }
}

bool TForm1::MergeCutShort(const SetTurn& turn, const SetReport& so_far) {
  const TLanguage zh = TLanguage::Chinese;
  const IndexShape& index = so_far.Index;
  const std::string& path = turn.Paths.UpdateIndex();
  const std::string text =
      index.Records == 0
          ? Say(zh, TMsg::AskNoRecord,
                {path, CountOf(zh, TNoun::Bytes, index.Bytes)})
          : Say(zh, TMsg::AskCutShort,
                {path, CountOf(zh, TNoun::WholeRecords, index.Records),
                 CountOf(zh, TNoun::Bytes, index.Rest)});
  return Application->ShowMessageBox(Utf8ToWide(Asking_ + text),
                                     kNoUpdateSetCaption,
                                     kQuestionBox) == IDYES;
}

void TForm1::FormShow(TForm* /*Sender*/) { OpenFirstSet(); }

bool TForm1::OpenFirstSet() {
  // Update sets dropped onto the program arrive as its arguments; without
  // any it works on its own folder's set, as it always did.
  SetArguments resolved;
  if (!Arguments.empty()) {
    try {
      resolved = Engine::Resolve(FileSystem_, Arguments);
    } catch (const ESetArgument& bad) {
      throw Exception(Say(TLanguage::Chinese, bad.Id, {bad.Argument}));
    }
    // A folder dropped beside the client that holds no set's file: no set
    // of its own to merge, and not the client's own set either.
    if (!resolved.EmptySets.empty())
      throw Exception(Say(TLanguage::Chinese, TMsg::SetFolderEmpty,
                          {resolved.EmptySets[0]}));
  }
  // The session before lets its files and unpacked sets go first.
  Engine_.reset();
  Engine_ = std::make_unique<Engine>(FileSystem_, std::move(resolved));
  // Every zip checked whole and unpacked before anything is opened.
  if (!Engine_->OpenFirst(*this)) {
    // Under the fixed text: where the set may be instead.
    const std::string hint = NoUpdateSetAdvice(Engine_->Nearby());
    Application->ShowMessageBox(
        kNoUpdateSetText + (hint.empty() ? L"" : L"\n\n" + Utf8ToWide(hint)),
        kNoUpdateSetCaption, kPlainBox);
    Application->Terminate();
    return false;
  }
  return true;
}

void TForm1::RunEnded(const RunReport& run) {
  // A failure's error stands alone, with its advice (raised by the click).
  if (run.Stopped && run.Sets.back().Error) return;
  // A set's earlier merge taken out, as the player asked.
  if (!run.TakenOut.empty())
    Application->ShowMessageBox(
        Utf8ToWide(Say(TLanguage::Chinese, TMsg::WindowTookOut,
                       {ReadableLocalChinese(TookOutTime_)})),
        kCompleteCaption, kInformationBox);
  if (run.Merged.empty()) return;
  // Several sets: which were merged, and which the player left.
  std::wstring text = kCompleteText;
  if (Engine_->Turns().size() > 1) {
    const TLanguage zh = TLanguage::Chinese;
    std::vector<std::string> merged, skipped;
    for (const std::string& source : run.Merged)
      merged.push_back(SetName(source));
    for (const std::string& source : run.Refused)
      skipped.push_back(SetName(source));
    text += L"\n\n" +
            Utf8ToWide(Say(zh, TMsg::SetsMergedNamed, {SayList(zh, merged)}));
    if (!skipped.empty())
      text += L"\n" + Utf8ToWide(Say(zh, TMsg::SetsSkippedNamed,
                                     {SayList(zh, skipped)}));
  }
  // The last set is deleted once the player has seen the message.
  Application->ShowMessageBox(text, kCompleteCaption, kInformationBox);
}

void TForm1::SpeedButton5Click(TControl* /*Sender*/) {
  // Opening failed before (a file missing, a drop refused): a press opens
  // afresh, and the error with its advice stands while it still fails,
  // the button ready for the next try; no start that cannot work.
  if (!(Engine_ && Engine_->InHand().Ready) && !OpenFirstSet()) return;
  SpeedButton5->SetEnabled(false);
  // A set cut short, or one this client holds already, is added only when
  // the player says so; "No" leaves it, and everything else, as it was.
  const RunReport run = Engine_->Run(*this, RunOptions());
  if (run.Stopped) {
    const SetReport& last = run.Sets.back();
    if (last.Error) std::rethrow_exception(last.Error);
    // A later set's files went since they were made ready: none to merge.
    if (last.Outcome == SetReport::TOutcome::NoUpdateSet)
      Application->ShowMessageBox(kNoUpdateSetText, kNoUpdateSetCaption,
                                  kPlainBox);
  }
  Application->Terminate();
}

std::string TForm1::SetName(const std::string& path) {
  if (path.empty()) return std::string();
  size_t end = path.size();
  while (end > 1 && (path[end - 1] == '/' || path[end - 1] == '\\')) --end;
  const size_t cut = path.find_last_of("/\\", end - 1);
  const size_t start = cut == std::string::npos ? 0 : cut + 1;
  return path.substr(start, end - start);
}
