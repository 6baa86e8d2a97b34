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
#include "updater/sets/PreparedSet.h"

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

  // The program's arguments: update sets (folders, zips) or a client
  // folder, as Windows passes files dropped onto the program. Empty: the
  // update set in the current folder.
  std::vector<std::string> Arguments;

 private:
  // Resolves the arguments and makes their sets ready (zips checked and
  // unpacked), then takes the first.
  void PrepareArguments();
  // The first set (the arguments', or the folder's own) opened afresh;
  // false, having told the player and asked the program to end, when
  // there is none. Raises what opening raises.
  bool OpenFirstSet();
  // An Updater for set k of the arguments (or, with no set among them, the
  // client folder's own), the one in use from now on.
  void UseSet(size_t k);
  // Merges the set in use, the bar showing set k of n.
  void MergeSet(size_t k, size_t n);
  // The facts the advice under an error needs, as things stand.
  WindowAdviceFacts AdviceFacts();
  // True to merge: the set is not one the client holds already, or the
  // player chose to add it again.
  bool ConfirmAgain();
  // True to merge: the update index holds whole records only, or the
  // player chose to add those of one cut short (a download cut short?);
  // merging it as it is, then deleting it, would lose the rest of it.
  bool ConfirmCutShort();

  // The name of set k of the arguments (its zip's or folder's), as the
  // player dropped it; empty for the folder's own set.
  std::string SetName(size_t k) const;
  // Which set a question is about, when several were dropped: put before
  // its text; empty for one set.
  std::string Asking_;

  Updater Updater_;
  SetArguments Resolved_;
  std::vector<std::unique_ptr<PreparedSet>> Sets_;
  std::unique_ptr<Updater> SetUpdater_;
  // The Updater at work: Updater_, or with arguments the set's.
  Updater* Current_ = &Updater_;
};

extern TForm1* Form1;
