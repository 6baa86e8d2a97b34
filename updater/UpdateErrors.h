// Errors the tool raises itself (beyond the platform's open, read and write
// errors). Each carries its id, a row of the message table, and the
// arguments of its text; its message is the window's text, short
// Simplified Chinese with the path, and the command line tells the same in
// the user's language (see updater/messages/Explain.h).
//
// The arguments, by id:
//   Text: the message alone (tests, tools). Interrupted, Internal,
//   NoHistoryFolder: none. AddressLimit: the client archive that reached
//   4 GiB. DamagedIndex: the client index, its record size. NotRestored:
//   the failure's message, then each archive left appended to (Cause: the
//   failure). AlreadyOpen, NotOpen, NotMerged: Ainfo.bin. NotAllOpen,
//   AlreadyMerged, FailedBefore, Closed, OpenedForCheck: the folder; these
//   and NotOpen also name the refused action. NothingToUndo: the client
//   folder. HistoryUnwritable: the history file (Cause: why it cannot be
//   written); so HistoryUnreadable, HistoryHeld and HistoryNoteUnwritable
//   (Cause: why it cannot be read, is held, or the note was not written).
//   The refusals of a pass or undo cut short (CutMerge..., CutUndo...,
//   UndoAfterCutMerge, UndoMovedOn, UndoOtherClient), in this order: when it
//   began ("2025-01-02 03:04:05 UTC"), a client archive, its size, the
//   least and most it could be (in bytes), the history file, when it began
//   in the user's time ("2025年1月2日 11:04", for the window), and the
//   client folder; those that name no archive leave its three places
//   empty.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "updater/messages/Messages.h"

using TUpdateErrorId = TMsg;

// What a refused call was asked to do, for the state errors.
enum class TUpdateAction { None, Merge, Check };

class EUpdateError : public Exception {
 public:
  explicit EUpdateError(const std::string& message)
      : Exception(message), Id(TUpdateErrorId::Text), Args{message} {}
  EUpdateError(TUpdateErrorId id, std::vector<std::string> args,
               TUpdateAction action = TUpdateAction::None,
               std::exception_ptr cause = nullptr);

  TUpdateErrorId Id;
  std::vector<std::string> Args;
  TUpdateAction Action = TUpdateAction::None;
  std::exception_ptr Cause;  // the error behind this one, if any
};

// The arguments of an engine error's text in the language: its own, with
// sizes as byte counts and the action named; cause: the error behind it as
// told in the language (empty: the message the error carries is used).
std::vector<std::string> ErrorArgs(TUpdateErrorId id,
                                   const std::vector<std::string>& args,
                                   TUpdateAction action, TLanguage language,
                                   const std::string& cause);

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
