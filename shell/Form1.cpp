#include "shell/Form1.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/ProgramFolder.h"
#include "platform/Utf.h"
#include "platform/ui/Application.h"
#include "shell/Texts.h"
#include "updater/WindowAdvice.h"
#include "updater/archive/Records.h"
#include "updater/messages/Messages.h"
#include "updater/text/Times.h"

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
  facts.Paths = Current_->Paths();
  facts.RolledBack = Current_->State() == Updater::TState::MergeFailed;
  // Measured through the files the Updater holds: Windows refuses to open
  // them again while they are held unshared.
  facts.SetBytes = Current_->UpdateSetBytes();
  facts.Drive = DriveOf(RealFileSystem().FullPath(facts.Paths.Root));
  return facts;
}

bool TForm1::ConfirmAgain() {
  const std::optional<EarlierMergeFound> found = Current_->EarlierMerge();
  if (!found) return true;
  const std::string when = ReadableLocalChinese(found->Merge.Time);
  std::string text;
  switch (found->Relation) {
    case TSetRelation::OtherVersion:
      text = Say(TLanguage::Chinese, TMsg::AskMergeOtherVersion, {when});
      break;
    case TSetRelation::Prefix:
      text = Say(
          TLanguage::Chinese, TMsg::AskMergePart,
          {when, std::to_string(found->Merge.Set.Files[TArchive::Animeinfo] /
                                int64_t(AnimeInfoRecord::Size))});
      break;
    case TSetRelation::SameSet:
    case TSetRelation::None:
      text = Say(TLanguage::Chinese, TMsg::AskMergeAgain, {when});
      break;
  }
  const bool again =
      Application->ShowMessageBox(Utf8ToWide(Asking_ + text),
                                  kNoUpdateSetCaption, kQuestionBox) == IDYES;
  // Asked again: merged beside the earlier merge, whatever it left.
  Current_->Again = again;
  return again;
}

bool TForm1::ConfirmCutShort() {
  const int64_t bytes = Current_->UpdateIndexBytes();
  const int64_t records = bytes / int64_t(AnimeInfoRecord::Size);
  const int64_t rest = bytes % int64_t(AnimeInfoRecord::Size);
  if (records > 0 && rest == 0) return true;
  const TLanguage zh = TLanguage::Chinese;
  const std::string& index = Current_->Paths().UpdateIndex();
  const std::string text =
      records == 0 ? Say(zh, TMsg::AskNoRecord,
                         {index, CountOf(zh, TNoun::Bytes, bytes)})
                   : Say(zh, TMsg::AskCutShort,
                         {index, CountOf(zh, TNoun::WholeRecords, records),
                          CountOf(zh, TNoun::Bytes, rest)});
  return Application->ShowMessageBox(Utf8ToWide(Asking_ + text),
                                     kNoUpdateSetCaption,
                                     kQuestionBox) == IDYES;
}

void TForm1::PrepareArguments() {
  TFileSystem& fs = RealFileSystem();
  try {
    Resolved_ = ResolveSetArguments(fs, Arguments, ProgramFolder());
  } catch (const ESetArgument& bad) {
    throw Exception(Say(TLanguage::Chinese, bad.Message, {bad.Argument}));
  }
  // A folder dropped beside the client that holds no set's file: no set of
  // its own to merge, and not the client's own set either.
  if (!Resolved_.EmptySets.empty())
    throw Exception(Say(TLanguage::Chinese, TMsg::SetFolderEmpty,
                        {Resolved_.EmptySets[0]}));
  // Every zip checked whole and unpacked before anything is opened.
  Sets_ = PrepareSets(fs, Resolved_.Sets);
  UseSet(0);
}

void TForm1::UseSet(size_t k) {
  // The one before lets its files go first: each set opens the same
  // client archives, unshared.
  Current_ = &Updater_;
  SetUpdater_.reset();
  SetUpdater_ = std::make_unique<Updater>(
      RealFileSystem(), Sets_.empty() ? UpdatePaths(Resolved_.Client)
                                      : Sets_[k]->Paths(Resolved_.Client));
  Current_ = SetUpdater_.get();
}

void TForm1::FormShow(TForm* /*Sender*/) { OpenFirstSet(); }

bool TForm1::OpenFirstSet() {
  // Update sets dropped onto the program arrive as its arguments; without
  // any it works on its own folder's set, as it always did.
  if (!Arguments.empty())
    PrepareArguments();
  else
    UseSet(0);
  if (!Current_->Open()) {
    // Under the fixed text: where the set may be instead.
    const std::string hint =
        NoUpdateSetAdvice(RealFileSystem(), Current_->Paths());
    Application->ShowMessageBox(
        kNoUpdateSetText + (hint.empty() ? L"" : L"\n\n" + Utf8ToWide(hint)),
        kNoUpdateSetCaption, kPlainBox);
    Application->Terminate();
    return false;
  }
  return true;
}

void TForm1::MergeSet(size_t k, size_t n) {
  const TProgressEvent bar = [this](int32_t percent) {
    ProgressBar1->SetPosition(percent);
  };
  try {
    Current_->Merge(SetProgress(bar, k, n));
  } catch (...) {
    // Rolled back: the bar shows what the client holds of the sets, those
    // merged before this one.
    if (Current_->State() == Updater::TState::MergeFailed)
      ProgressBar1->SetPosition(int32_t(k * 100 / n));
    throw;
  }
}

void TForm1::SpeedButton5Click(TControl* /*Sender*/) {
  // Opening failed before (a file missing, a drop refused): a press opens
  // afresh, and the error with its advice stands while it still fails,
  // the button ready for the next try; no start that cannot work.
  if (Current_->State() != Updater::TState::Ready && !OpenFirstSet()) return;
  SpeedButton5->SetEnabled(false);
  const size_t n = std::max<size_t>(Sets_.size(), 1);
  bool lastMerged = false;
  std::vector<std::string> merged, skipped;
  for (size_t k = 0; k < n; ++k) {
    if (k > 0) {
      UseSet(k);
      if (!Current_->Open()) continue;  // its files went since: none to merge
    }
    // A set cut short, or one this client holds already, is added only when
    // the player says so; "No" leaves it, and everything else, as it was.
    Asking_ = n > 1
                  ? Say(TLanguage::Chinese, TMsg::AskWhichSet,
                        {std::to_string(k + 1), std::to_string(n), SetName(k)})
                  : std::string();
    if (!ConfirmCutShort() || !ConfirmAgain()) {
      skipped.push_back(SetName(k));
      continue;
    }
    MergeSet(k, n);
    merged.push_back(SetName(k));
    lastMerged = k + 1 == n;
    // The last set is deleted once the player has seen the message.
    if (!lastMerged) Current_->Finish();
  }
  if (!merged.empty()) {
    // Several sets: which were merged, and which the player left.
    std::wstring text = kCompleteText;
    if (n > 1) {
      const TLanguage zh = TLanguage::Chinese;
      text += L"\n\n" +
              Utf8ToWide(Say(zh, TMsg::SetsMergedNamed, {SayList(zh, merged)}));
      if (!skipped.empty())
        text += L"\n" + Utf8ToWide(Say(zh, TMsg::SetsSkippedNamed,
                                       {SayList(zh, skipped)}));
    }
    Application->ShowMessageBox(text, kCompleteCaption, kInformationBox);
  }
  if (lastMerged) Current_->Finish();
  Application->Terminate();
}

std::string TForm1::SetName(size_t k) const {
  if (Sets_.empty()) return std::string();
  const std::string& path = Sets_[k]->Source().Path;
  size_t end = path.size();
  while (end > 1 && (path[end - 1] == '/' || path[end - 1] == '\\')) --end;
  const size_t cut = path.find_last_of("/\\", end - 1);
  const size_t start = cut == std::string::npos ? 0 : cut + 1;
  return path.substr(start, end - start);
}
