// Errors the tool raises itself (beyond the platform's open, read and write
// errors). Their messages are the window's: short Simplified Chinese texts
// with the path. Each also carries an id and the arguments of its text, so
// that the command-line tool can say the same in the user's language.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/Exceptions.h"

enum class TUpdateErrorId {
  Text,            // the message alone (tests, tools)
  Interrupted,     // the pass was told to stop
  AddressLimit,    // Args: the client archive that reached 4 GiB
  DamagedIndex,    // Args: the client index, its record size
  NotRestored,     // Args: the failure's message, then each archive left
                   // appended to; Cause: the failure
  Internal,        // an error of no known kind; Cause: it
  AlreadyOpen,     // Args: Ainfo.bin
  NotOpen,         // Args: Ainfo.bin
  NotAllOpen,      // Args: the folder
  AlreadyMerged,   // Args: the folder
  FailedBefore,    // Args: the folder
  Closed,          // Args: the folder
  OpenedForCheck,  // Args: the folder
  NotMerged,       // Args: Ainfo.bin
  // The merge history (see MergeHistory.h). The refusals of a pass or undo
  // cut short carry, in this order: when it began ("2025-01-02 03:04:05
  // UTC"), a client archive, its size, the least and most it could be (in
  // bytes), the history file, when it began in the user's time ("2025年1月2日
  // 11:04", for the window), and the client folder; those that name no
  // archive leave its three places empty.
  NoHistoryFolder,      // the system names none, or a relative one
  CutMergeOutOfBounds,  // a cut pass, its set present, an archive past what
                        // it could have appended
  CutMergeShrunk,       // a cut pass, an archive below where it began
                        // (the least), another above it
  CutMergeOtherSet,     // a cut pass of another set, the animation index
                        // grown since (the least: its size then)
  CutMergeOtherClient,  // a cut pass, on archives not those it began on
  CutUndoOutOfBounds,   // as CutMergeOutOfBounds, for an undo
  CutUndoOtherClient,
  NothingToUndo,      // Args: the client folder
  UndoAfterCutMerge,  // as the refusals above
  UndoMovedOn,        // as the refusals above; the least and most: the
                      // size the merge left
  UndoOtherClient,    // as the refusals above
  HistoryUnwritable,  // Args: the history file; Cause: why it cannot be
                      // written
};

// What a refused call was asked to do, for the state errors.
enum class TUpdateAction { None, Merge, Check };

class EUpdateError : public Exception {
 public:
  explicit EUpdateError(const std::string& message)
      : Exception(message), Id(TUpdateErrorId::Text) {}
  EUpdateError(TUpdateErrorId id, std::vector<std::string> args,
               TUpdateAction action = TUpdateAction::None,
               std::exception_ptr cause = nullptr);

  TUpdateErrorId Id;
  std::vector<std::string> Args;
  TUpdateAction Action = TUpdateAction::None;
  std::exception_ptr Cause;  // the error behind this one, if any
};

// The pass was told to stop (Ctrl+C, a termination request) and has rolled
// the client archives back.
class EInterrupted : public EUpdateError {
 public:
  EInterrupted() : EUpdateError(TUpdateErrorId::Interrupted, {}) {}
};

// An undo was told to stop: before its first cut, having changed nothing,
// or between two cuts, leaving the rest to the next --undo or merge.
class EUndoInterrupted : public EUpdateError {
 public:
  explicit EUndoInterrupted(bool midway)
      : EUpdateError(TUpdateErrorId::Interrupted, {}), Midway(midway) {}
  bool Midway;  // an archive was cut already
};

// Where in the update set a pass was: the animation record, its action,
// the action's frame and the graphic that the frame names; -1 where not
// reached.
struct UpdateRecordPlace {
  int64_t Animation = -1, Action = -1, Frame = -1, Graphic = -1;
};

// A record of the update set names bytes that its file does not hold (or a
// graphic of negative length). A read error still, with the platform's
// message; Detail names the file, the bytes wanted and the file's size.
// Record names the file whose record is at fault: the one that points past
// the end of Detail's file (Ginfo.bin for graphic bytes past the end of
// G.bin, A.bin for a graphic number past Ginfo.bin, Ainfo.bin for an
// animation whose first action lies past A.bin), or Detail's file itself.
class EUpdateSetError : public EReadError {
 public:
  EUpdateSetError(const EReadError& error, const UpdateRecordPlace& place,
                  std::string record)
      : EReadError(error), Place(place), Record(std::move(record)) {}
  UpdateRecordPlace Place;
  std::string Record;
};
