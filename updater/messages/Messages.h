// Everything the tool says in its own words, in English and in Simplified
// Chinese: one table, one row per message, under both the command line and
// the window. The platform's errors are among them (the window shows those
// in English only, as it always did); the engine's errors are told from
// their id, which is their row.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

enum class TLanguage { English, Chinese };

// Chinese when the user's locale is (LC_ALL, else LC_MESSAGES, else LANG
// starting with "zh"; on Windows the user's display language).
TLanguage UserLanguage();

enum class TMsg {
  Usage,         // on POSIX
  UsageWindows,  // on Windows
  // The command line.
  UnknownOption,
  ExtraFolder,
  EmptyFolder,
  NoFileGiven,
  ModesExclude,
  FolderNotFound,
  NotAFolder,
  // A run.
  NoUpdateSet,
  Interrupted,
  InterruptedMerge,
  CouldNotDelete,
  LeftoversDeleted,
  LeftoversWouldDelete,
  LeftoversKept,
  Merged,
  ListSeparator,
  CheckSound,
  CheckWouldAppend,
  RepairCut,
  RepairWouldCut,
  // --verify.
  VerifySound,
  VerifyProblems,
  VerifyTails,
  VerifyMore,
  FindingNumber,
  FindingGraphicOutside,
  FindingAnimationOutside,
  FindingTornRepairable,
  FindingTornDamaged,
  // The platform's errors, as the window shows them in English.
  CannotOpenFile,
  ReadError,
  WriteError,
  // The detail of an error.
  DetailSeparator,
  FaultNotFound,
  FaultAccessDenied,
  FaultReadOnly,
  FaultHeld,
  FaultDiskFull,
  FaultNotRegular,
  FaultDevice,
  FaultOther,
  UpdateSetDamaged,
  UpdateSetPointsPast,
  PlaceAnimation,
  PlaceAction,
  PlaceFrame,
  PlaceGraphic,
  PlaceSeparator,
  PastTheEnd,
  CouldNotRead,
  NegativeLength,
  CouldNotWrite,
  // The merge's own errors (see updater/UpdateErrors.h).
  Text,  // the message alone (tests, tools)
  AddressLimit,
  DamagedIndex,
  NotRestored,
  Internal,
  AlreadyOpen,
  NotOpen,
  NotAllOpen,
  AlreadyMerged,
  FailedBefore,
  Closed,
  OpenedForCheck,
  NotMerged,
  ActionMerge,
  ActionCheck,
  // The merge history.
  NoHistoryFolder,
  CutMergeOutOfBounds,
  CutMergeShrunk,
  CutMergeOtherSet,
  CutMergeOtherClient,
  CutMergeForeign,
  CutMergeForeignReached,
  CutUndoOutOfBounds,
  CutUndoOtherClient,
  NothingToUndo,
  UndoAfterCutMerge,
  UndoMovedOn,
  UndoOtherClient,
  HistoryUnwritable,
  HistoryNotKept,
  HistoryNotRead,
  HistoryUnreadable,
  HistoryHeld,
  HistoryNoteUnwritable,
  HistoryWaiting,
  RecoveredCutBack,
  WouldCutBack,
  RecoveredSettled,
  WouldSettle,
  RecoveredUndo,
  WouldFinishUndo,
  MergedBefore,
  WouldDeleteOnly,
  EndRecorded,
  WouldRecordEnd,
  HistoryOf,
  HistoryNone,
  HistoryEntry,
  HistorySet,
  HistoryUndone,
  HistoryCutMergePending,
  HistoryCutUndoPending,
  HistoryForgotten,
  Undone,
  UndoFinished,
  UndoNotRecorded,
  UndoInterruptedBefore,
  UndoInterruptedMidway,
  ForgotMerge,
  ForgotUndo,
  ForgetLeavesAppended,
  ForgetLeavesSmaller,
  ForgetLeavesAsBegun,
  NothingToForget,
  PressAKey,
  MergeWouldFail,
  ClientDamaged,
  // A set the client holds already; an update index cut short.
  MergedAlready,
  CheckMergedAlready,
  AskMergeAgain,
  IndexCutShort,
  IndexNoRecord,
  // What the window adds under an error: what happened, and what to do.
  AdviceMissingUpdateFile,
  AdviceMissingClient,
  AdviceHeld,
  AdviceReadOnly,
  AdviceDiskFull,
  AdviceDamagedSet,
  AdviceReadFailed,
  AdviceRolledBack,
  AdviceNotRestored,
  AdviceZipHere,
  AdviceNotClientRoot,
  // Update sets given as arguments: folders and zips (updater/sets/).
  SetNotFound,
  SetIncomplete,
  SetTwice,
  SetArgumentInMode,
  SetsMerging,
  SetsNotMerged,
  ZipNotAZip,
  ZipDirectoryDamaged,
  ZipSpanned,
  ZipZip64,
  ZipEncrypted,
  ZipMethod,
  ZipUnsafeName,
  ZipEntryPastEnd,
  ZipHeaderMismatch,
  ZipEntryCorrupt,
  ZipEntrySize,
  ZipEntryCrc,
  AdviceSetInFolder,
  kCount
};

// Counted things: a number and its noun (English singular or plural;
// Chinese with its measure word).
enum class TNoun {
  Animations,
  Actions,
  Frames,
  Graphics,
  Bytes,
  Problems,
  PartialRecords,
  WholeRecords,
  kCount
};

// The message in the language, {0}, {1}, ... replaced by the arguments.
std::string Say(TLanguage language, TMsg message,
                std::initializer_list<std::string> args = {});
std::string Say(TLanguage language, TMsg message,
                const std::vector<std::string>& args);
// The message as the window shows it: in Chinese, shorter where the window
// has its own text.
std::string SayInWindow(TMsg message, const std::vector<std::string>& args);
// "1 frame", "2 frames"; "2 帧".
std::string CountOf(TLanguage language, TNoun noun, int64_t n);
// The noun alone, agreeing with n.
std::string NounFor(TLanguage language, TNoun noun, int64_t n);
