/*
 * Builds the texts that fill an error's message. The constructor makes the Chinese window message
 * at once but keeps the id and raw arguments, so ErrorArgs can be called again for another
 * language or with the cause's text.
 */
#include "updater/UpdateErrors.h"

namespace {

// A size the error carries as text, as "1234 bytes".
std::string ByteCount(TLanguage l, const std::string& n) {
  // The number only chooses between one and many, so the digits are never parsed.
  return n + " " + NounFor(l, TNoun::Bytes, n == "1" ? 1 : 2);
}

}  // namespace

std::vector<std::string> ErrorArgs(TUpdateErrorId id,
                                   const std::vector<std::string>& args,
                                   TUpdateAction action, TLanguage l,
                                   const std::string& cause) {
  using Id = TUpdateErrorId;
  // A missing argument reads as empty, so an error raised with too few still gets a message.
  auto arg = [&args](size_t k) {
    return k < args.size() ? args[k] : std::string();
  };
  switch (id) {
    // Argument 0 is the failure's message, replaced by the cause when one is given; the rest are
    // joined, so two archives give one separator between them.
    case Id::NotRestored: {
      std::string archives;
      for (size_t k = 1; k < args.size(); ++k)
        archives += (k > 1 ? Say(l, TMsg::ListSeparator) : "") + args[k];
      return {cause.empty() ? arg(0) : cause, archives};
    }
    // The cause is empty in the message the constructor builds.
    case Id::HistoryUnwritable:
    case Id::HistoryUnreadable:
    case Id::HistoryHeld:
    case Id::HistoryNoteUnwritable:
      return {arg(0), cause};
    // Places are kept; only 2 to 4 change, "1500" becoming "1500 bytes" in English.
    case Id::CutMergeOutOfBounds:
    case Id::CutMergeShrunk:
    case Id::CutMergeOtherSet:
    case Id::CutMergeOtherClient:
    case Id::CutMergeForeign:
    case Id::CutMergeForeignReached:
    case Id::CutUndoOutOfBounds:
    case Id::CutUndoOtherClient:
    case Id::UndoAfterCutMerge:
    case Id::UndoMovedOn:
    case Id::UndoOtherClient:
      return {arg(0),
              arg(1),
              ByteCount(l, arg(2)),
              ByteCount(l, arg(3)),
              ByteCount(l, arg(4)),
              arg(5),
              arg(6),
              arg(7)};
    case Id::NotOpen:
    case Id::NotAllOpen:
    case Id::AlreadyMerged:
    case Id::FailedBefore:
    case Id::Closed:
    case Id::OpenedForCheck:
      // The refused action follows the one argument of a state error.
      return {arg(0),
              action == TUpdateAction::None
                  ? std::string()
                  : Say(l, action == TUpdateAction::Check ? TMsg::ActionCheck
                                                          : TMsg::ActionMerge)};
    default:
      return args;
  }
}

// The base is initialised before the members, so ErrorArgs reads args before they are moved into
// Args.
EUpdateError::EUpdateError(TUpdateErrorId id, std::vector<std::string> args,
                           TUpdateAction action, std::exception_ptr cause)
    : Exception(
          SayInWindow(id, ErrorArgs(id, args, action, TLanguage::Chinese, ""))),
      Id(id),
      Args(std::move(args)),
      Action(action),
      Cause(std::move(cause)) {}
