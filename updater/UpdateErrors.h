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
  // The merge history (see MergeHistory.h). Times read "2025-01-02
  // 03:04:05 UTC"; sizes are in bytes.
  NoHistoryFolder,      // the system names no folder to keep it in
  CutMergeOutOfBounds,  // Args: when the cut pass began, a client archive,
                        // its size, the least and most that pass could
                        // have left, the history file
  CutMergeOtherSet,     // Args: when the cut pass (of another set) began, a
                        // client archive, its size, its size then, the
                        // history file
  CutUndoOutOfBounds,   // Args: as CutMergeOutOfBounds, for an undo
  NothingToUndo,        // Args: the client folder
  UndoAfterCutMerge,    // Args: when the cut pass began
  UndoMovedOn,          // Args: when the merge began, a client archive, its
                        // size, the size the merge left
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

// Where in the update set a pass was: the animation record, its action,
// the action's frame and the graphic that the frame names; -1 where not
// reached.
struct UpdateRecordPlace {
  int64_t Animation = -1, Action = -1, Frame = -1, Graphic = -1;
};

// A record of the update set names bytes that its file does not hold (or a
// graphic of negative length). A read error still, with the platform's
// message; Detail names the file, the bytes wanted and the file's size.
class EUpdateSetError : public EReadError {
 public:
  EUpdateSetError(const EReadError& error, const UpdateRecordPlace& place)
      : EReadError(error), Place(place) {}
  UpdateRecordPlace Place;
};
