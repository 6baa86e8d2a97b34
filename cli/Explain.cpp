/*
 * Turns exceptions into messages in the run's language. ExplainError picks the path by the error's
 * dynamic type: an EUpdateError is worded by its Id and arguments, another platform Exception by a
 * headline plus what its ErrorDetail knows, and anything else by its what(). An update error may
 * carry a cause, which goes back through ExplainError, so explanations nest. Helpers return an
 * empty string when they have nothing to say, and Then drops such parts along with their
 * separator.
 */
#include "cli/Explain.h"

#include "platform/Exceptions.h"
#include "updater/UpdateErrors.h"

namespace {

// None gives an empty text, which Then leaves out. Other leaves the switch for the general
// message, the one that shows the system's code.
std::string FaultText(TLanguage l, const ErrorDetail& d) {
  switch (d.Fault) {
    case TFileFault::None:
      return std::string();
    case TFileFault::NotFound:
      return Say(l, TMsg::FaultNotFound);
    case TFileFault::AccessDenied:
      return Say(l, TMsg::FaultAccessDenied);
    case TFileFault::ReadOnly:
      return Say(l, TMsg::FaultReadOnly);
    case TFileFault::Held:
      return Say(l, TMsg::FaultHeld);
    case TFileFault::DiskFull:
      return Say(l, TMsg::FaultDiskFull);
    case TFileFault::NotRegular:
      return Say(l, TMsg::FaultNotRegular);
    case TFileFault::Other:
      break;
  }
  return Say(l, TMsg::FaultOther, {std::to_string(d.SystemCode)});
}

// "a: b", with the language's colon; a alone when b is empty.
std::string Then(TLanguage l, const std::string& a, const std::string& b) {
  // Only b is tested; an empty a would leave the separator in front.
  return b.empty() ? a : a + Say(l, TMsg::DetailSeparator) + b;
}

std::string Bytes(TLanguage l, int64_t n) {
  return CountOf(l, TNoun::Bytes, n);
}

// What went wrong with the bytes of the detail, without the file's name.
std::string ReadProblem(TLanguage l, const ErrorDetail& d) {
  // Negative fields mean "not known", except that a negative Length beside a known offset and file
  // size is itself the fault. It is tested first, or it would be printed as a byte count below.
  // Offset 100, Length 40 and FileSize 120 give PastTheEnd; the same with FileSize -1 gives
  // CouldNotRead; Offset -1 gives no text.
  if (d.Length < 0 && d.Offset >= 0 && d.FileSize >= 0)
    return Say(l, TMsg::NegativeLength, {std::to_string(d.Length)});
  if (d.Offset < 0) return std::string();
  const std::string what = Bytes(l, d.Length), at = std::to_string(d.Offset);
  if (d.FileSize >= 0)
    return Say(l, TMsg::PastTheEnd, {what, at, Bytes(l, d.FileSize)});
  return Say(l, TMsg::CouldNotRead, {what, at});
}

std::string PlaceText(TLanguage l, const std::string& path,
                      const UpdateRecordPlace& at) {
  std::string out = path;
  const std::string sep = Say(l, TMsg::PlaceSeparator);
  const struct {
    int64_t Index;
    TMsg Name;
  } parts[] = {{at.Animation, TMsg::PlaceAnimation},
               {at.Action, TMsg::PlaceAction},
               {at.Frame, TMsg::PlaceFrame},
               {at.Graphic, TMsg::PlaceGraphic}};
  // Indexes run from the outermost part to the innermost, and a negative one is left out.
  // Animation 12 and Action 0 with the rest at -1 give the path, then animation 12, then action 0:
  // zero is a real index.
  for (const auto& part : parts)
    if (part.Index >= 0)
      out += sep + Say(l, part.Name, {std::to_string(part.Index)});
  return out;
}

// A size the error carries as text, as "1234 bytes".
std::string ByteCount(TLanguage l, const std::string& n) {
  // The number stays text and is not parsed; the 2 merely stands for "not one" when the noun's
  // form is chosen.
  return n + " " + NounFor(l, TNoun::Bytes, n == "1" ? 1 : 2);
}

std::string ActionText(TLanguage l, TUpdateAction action) {
  return action == TUpdateAction::Check ? Say(l, TMsg::ActionCheck)
                                        : Say(l, TMsg::ActionMerge);
}

// Rethrowing is how the type behind an exception_ptr is reached. A null cause gives an empty text,
// which callers use as "no cause known"; something thrown that is not a std::exception is reported
// as Internal.
std::string ExplainCause(const std::exception_ptr& cause, TLanguage l) {
  if (!cause) return std::string();
  try {
    std::rethrow_exception(cause);
  } catch (const std::exception& error) {
    return ExplainError(error, l);
  } catch (...) {
  }
  return Say(l, TMsg::Internal);
}

// A refusal of the history's checks: when, the archive, its size and
// bounds, the history file, (the local time, for the window), the folder.
std::string Refusal(TLanguage l, TMsg message, const EUpdateError& e) {
  // A missing argument becomes an empty string, so an error made with too few arguments still gets
  // a message.
  auto arg = [&e](size_t k) {
    return k < e.Args.size() ? e.Args[k] : std::string();
  };
  // Positions must match the order in which the refusals fill Args. Those at 2, 3 and 4 are sizes
  // and get the noun for bytes; the others go in unchanged.
  return Say(l, message,
             {arg(0), arg(1), ByteCount(l, arg(2)), ByteCount(l, arg(3)),
              ByteCount(l, arg(4)), arg(5), arg(6), arg(7)});
}

std::string ExplainUpdateError(const EUpdateError& e, TLanguage l) {
  using Id = TUpdateErrorId;
  auto arg = [&e](size_t k) {
    return k < e.Args.size() ? e.Args[k] : std::string();
  };
  const std::string action = ActionText(l, e.Action);
  switch (e.Id) {
    case Id::Text:
      return e.Message;
    case Id::Interrupted:
      return Say(l, TMsg::Interrupted);
    case Id::AddressLimit:
      return Say(l, TMsg::AddressLimit, {arg(0)});
    case Id::DamagedIndex:
      return Say(l, TMsg::DamagedIndex, {arg(0), arg(1)});
    // Args[0] is a ready-made cause and the rest are archives, so the list starts at 1 and a
    // separator precedes each from 2 on: {"x", "a", "b"} lists a and b. The cause explained in the
    // run's language is preferred, and Args[0] serves when there is none.
    case Id::NotRestored: {
      std::string archives;
      for (size_t k = 1; k < e.Args.size(); ++k)
        archives += (k > 1 ? Say(l, TMsg::ListSeparator) : "") + e.Args[k];
      std::string cause = ExplainCause(e.Cause, l);
      if (cause.empty()) cause = arg(0);
      return Say(l, TMsg::NotRestored, {cause, archives});
    }
    case Id::Internal:
      return Say(l, TMsg::Internal);
    case Id::AlreadyOpen:
      return Say(l, TMsg::AlreadyOpen, {arg(0)});
    case Id::NotOpen:
      return Say(l, TMsg::NotOpen, {arg(0), action});
    case Id::NotAllOpen:
      return Say(l, TMsg::NotAllOpen, {arg(0), action});
    case Id::AlreadyMerged:
      return Say(l, TMsg::AlreadyMerged, {arg(0), action});
    case Id::FailedBefore:
      return Say(l, TMsg::FailedBefore, {arg(0), action});
    case Id::Closed:
      return Say(l, TMsg::Closed, {arg(0), action});
    case Id::OpenedForCheck:
      return Say(l, TMsg::OpenedForCheck, {arg(0), action});
    case Id::NotMerged:
      return Say(l, TMsg::NotMerged, {arg(0)});
    case Id::NoHistoryFolder:
      return Say(l, TMsg::NoHistoryFolder);
    case Id::CutMergeOutOfBounds:
      return Refusal(l, TMsg::CutMergeOutOfBounds, e);
    case Id::CutMergeShrunk:
      return Refusal(l, TMsg::CutMergeShrunk, e);
    case Id::CutMergeOtherSet:
      return Refusal(l, TMsg::CutMergeOtherSet, e);
    case Id::CutMergeOtherClient:
      return Refusal(l, TMsg::CutMergeOtherClient, e);
    case Id::CutUndoOutOfBounds:
      return Refusal(l, TMsg::CutUndoOutOfBounds, e);
    case Id::CutUndoOtherClient:
      return Refusal(l, TMsg::CutUndoOtherClient, e);
    case Id::NothingToUndo:
      return Say(l, TMsg::NothingToUndo, {arg(0)});
    case Id::UndoAfterCutMerge:
      return Refusal(l, TMsg::UndoAfterCutMerge, e);
    case Id::UndoMovedOn:
      return Refusal(l, TMsg::UndoMovedOn, e);
    case Id::UndoOtherClient:
      return Refusal(l, TMsg::UndoOtherClient, e);
    case Id::HistoryUnwritable:
      // Without a cause the second argument is empty.
      return Say(l, TMsg::HistoryUnwritable,
                 {arg(0), ExplainCause(e.Cause, l)});
  }
  // Each case above returns, so this is reached only by an Id that has no case; the error's own
  // text then stands in.
  return e.Message;
}

}  // namespace

// The platform's error in the run's language: the window shows its fixed
// English text, the command line one language throughout.
std::string Headline(const Exception& e, TLanguage l) {
  // Other types have no wording here and keep their Message as it is.
  if (auto* open = dynamic_cast<const EFOpenError*>(&e))
    return Say(l, TMsg::CannotOpenFile, {open->Path});
  if (dynamic_cast<const EReadError*>(&e)) return Say(l, TMsg::ReadError);
  if (dynamic_cast<const EWriteError*>(&e)) return Say(l, TMsg::WriteError);
  return e.Message;
}

std::string ExplainError(const std::exception& error, TLanguage l) {
  if (auto* e = dynamic_cast<const EUpdateError*>(&error))
    return ExplainUpdateError(*e, l);
  auto* e = dynamic_cast<const Exception*>(&error);
  if (!e) return error.what();
  const ErrorDetail& d = e->Detail;
  const std::string headline = Headline(*e, l);
  if (auto* set = dynamic_cast<const EUpdateSetError*>(e)) {
    // The record at fault first; the file it points past, if another.
    const std::string where =
        PlaceText(l, set->Record.empty() ? d.Path : set->Record, set->Place);
    // One file is named when no separate record is known or when the length is negative, since a
    // negative length is the record's own fault and not that of the file it points to. Otherwise
    // both are named: the record's file with the place in it, then the file whose end it passes.
    if (set->Record.empty() || set->Record == d.Path || d.Length < 0)
      return Then(l, headline,
                  Say(l, TMsg::UpdateSetDamaged, {where, ReadProblem(l, d)}));
    return Then(
        l, headline,
        Say(l, TMsg::UpdateSetPointsPast, {where, d.Path, ReadProblem(l, d)}));
  }
  if (dynamic_cast<const EFOpenError*>(e))
    return Then(l, headline, FaultText(l, d));  // the headline has the path
  // Without a path there is nothing to attach the byte range or the fault to.
  if (d.Path.empty()) return headline;
  std::string what;
  if (dynamic_cast<const EReadError*>(e))
    what = ReadProblem(l, d);
  else if (d.Offset >= 0)
    what = Say(l, TMsg::CouldNotWrite,
               {Bytes(l, d.Length), std::to_string(d.Offset)});
  // Builds headline, path, problem and fault in that order. With neither a problem nor a fault
  // only the headline and the path remain.
  return Then(l, headline, Then(l, Then(l, d.Path, what), FaultText(l, d)));
}

// For errors kept as a pointer, such as one stored to be reported later; null gives an empty
// string.
std::string ExplainError(const std::exception_ptr& error, TLanguage l) {
  return ExplainCause(error, l);
}

// Leaves out the headline, for callers that supply their own wording around the path.
std::string PathAndReason(const ErrorDetail& detail, TLanguage l) {
  return Then(l, detail.Path, FaultText(l, detail));
}
