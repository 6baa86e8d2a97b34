// The main window: a start button, a progress bar, the instructions and the
// credit block. It holds the program's one session on the engine.
#pragma once

#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/SpeedButton.h"
#include "shell/WindowAdvice.h"
#include "updater/Engine.h"

class TForm1 : public TForm, private TEngineObserver {
 public:
  explicit TForm1(TFileSystem& fileSystem);

  TSpeedButton* SpeedButton5 = nullptr;
  TLabel* Label2 = nullptr;
  TProgressBar* ProgressBar1 = nullptr;
  TLabel* Label1 = nullptr;
  TPanel* Panel1 = nullptr;
  TLabel* Label6 = nullptr;
  TLabel* Label7 = nullptr;

  void SpeedButton5Click(TControl* Sender);
  void FormShow(TForm* Sender);

  // The program's arguments: update sets (folders, zips) or a client
  // folder, as Windows passes files dropped onto the program. Empty: the
  // update set in the current folder.
  std::vector<std::string> Arguments;

 private:
  // The session on the arguments' client and sets, made ready (zips
  // checked and unpacked) with the first set opened; false, having told
  // the player and asked the program to end, when that set has none.
  // Raises what resolving and opening raise.
  bool OpenFirstSet();
  // The facts the advice under an error needs, as things stand.
  WindowAdviceFacts AdviceFacts();

  // The run's events: the bar, the questions, and the completion message.
  void Progress(int32_t percent) override;
  void SetBegins(const SetTurn& turn) override;
  // True to merge: the player chose to add the whole records of an index
  // cut short (a download cut short?); merging it as it is, then deleting
  // it, would lose the rest of it.
  bool MergeCutShort(const SetTurn& turn, const SetReport& so_far) override;
  // True to merge: the player chose to add a set the client holds already.
  bool MergeAgain(const SetTurn& turn, const EarlierMergeFound& found) override;
  // Where that merge can be taken out: three buttons, Take out, Add again
  // and Change nothing (the default, and Escape's); else MergeAgain's Yes
  // and No.
  TAgainAnswer AnswerAgain(const SetTurn& turn,
                           const EarlierMergeFound& found) override;
  void RunEnded(const RunReport& run) override;

  // The name of a set's source (its zip's or folder's), as the player
  // dropped it; empty for the folder's own set.
  static std::string SetName(const std::string& source);
  // Which set a question is about, when several were dropped: put before
  // its text; empty for one set.
  std::string Asking_;
  // When the merge the player chose to take out began.
  int64_t TookOutTime_ = 0;

  TFileSystem& FileSystem_;
  std::unique_ptr<Engine> Engine_;
};

extern TForm1* Form1;
