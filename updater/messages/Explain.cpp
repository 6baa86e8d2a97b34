/*
 * Turns a caught exception into the text a user reads, either on the command line in a chosen
 * language or in the window. An update error carries a message id and typed values, and each value
 * is made into text before the message is filled in. Other platform errors get a headline, then
 * what is known of the file, the bytes and the system's fault. A value can itself be an exception,
 * so explaining one error may recurse into the error behind it, in the same voice. Nothing here
 * keeps state between calls.
 */
#include "updater/messages/Explain.h"

#include "platform/Exceptions.h"
#include "updater/messages/UpdateErrors.h"
#include "updater/text/Times.h"

namespace {

// None gives an empty text, which Then drops together with its separator. Only DeviceError and
// Other show the system's code, the remaining faults having a sentence of their own.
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
    case TFileFault::DeviceError:
      return Say(l, TMsg::FaultDevice, {std::to_string(d.SystemCode)});
    case TFileFault::Other:
      break;
  }
  return Say(l, TMsg::FaultOther, {std::to_string(d.SystemCode)});
}

// "a: b", with the language's colon; a alone when b is empty.
std::string Then(TLanguage l, const std::string& a, const std::string& b) {
  return b.empty() ? a : a + Say(l, TMsg::DetailSeparator) + b;
}

std::string Bytes(TLanguage l, int64_t n) {
  return CountOf(l, TNoun::Bytes, n);
}

// What went wrong with the bytes of the detail, without the file's name.
std::string ReadProblem(TLanguage l, const ErrorDetail& d) {
  // Negative numbers mark what is unknown, so the order of the tests matters. With Offset 100,
  // Length 40 and FileSize 120 the text is PastTheEnd; with FileSize -1 it is CouldNotRead; with
  // Offset -1 it is empty.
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
  // Index 0 is a real place and is shown; only negative ones are skipped. Animation 3, Action 0
  // and the other two at -1 give the path, animation 3 and action 0.
  for (const auto& part : parts)
    if (part.Index >= 0)
      out += sep + Say(l, part.Name, {std::to_string(part.Index)});
  return out;
}

// The error behind: explained, on the command line; in the window, its own
// message.
std::string ExplainCause(const std::exception_ptr& cause, TLanguage l,
                         TVoice voice = TVoice::CommandLine) {
  if (!cause) return std::string();
  // Rethrowing is the way to get at the type behind an exception_ptr. Whatever is not a
  // std::exception falls through to the Internal text, so nothing escapes from here.
  try {
    std::rethrow_exception(cause);
  } catch (const std::exception& error) {
    return voice == TVoice::Window ? WindowText(error) : ExplainError(error, l);
  } catch (...) {
  }
  return Say(l, TMsg::Internal);
}

// A value as its kind tells it; one of another sort than its kind (a text
// where a size is due) as it is.
std::string ValueText(const TErrorValue& v, TArgKind kind, TLanguage l,
                      TVoice voice) {
  if (v.IsNumber()) {
    // The kind is consulted for numbers alone; the same number reads as a byte count, a time or
    // plain digits. Times are local in the window and UTC on the command line.
    if (kind == TArgKind::Bytes) return Bytes(l, v.Number());
    if (kind == TArgKind::Time)
      return voice == TVoice::Window ? ReadableLocalChinese(v.Number())
                                     : ReadableUtc(v.Number());
    return std::to_string(v.Number());
  }
  if (v.IsAction()) {
    if (v.Action() == TUpdateAction::None) return std::string();
    return Say(l, v.Action() == TUpdateAction::Check ? TMsg::ActionCheck
                                                     : TMsg::ActionMerge);
  }
  if (v.IsReason()) return ExplainCause(v.Reason(), l, voice);
  if (v.IsPathList()) return SayList(l, v.Paths());
  return v.Text();  // text, a path, or nothing
}

}  // namespace

// The platform's error in the run's language: the window shows its fixed
// English text, the command line one language throughout.
std::string Headline(const Exception& e, TLanguage l) {
  if (auto* open = dynamic_cast<const EFOpenError*>(&e))
    return Say(l, TMsg::CannotOpenFile, {open->Path});
  if (dynamic_cast<const EReadError*>(&e)) return Say(l, TMsg::ReadError);
  if (dynamic_cast<const EWriteError*>(&e)) return Say(l, TMsg::WriteError);
  return e.Message;
}

std::string TellUpdateError(const EUpdateError& e, TLanguage l, TVoice voice) {
  const TArgKinds& kinds = KindsOf(e.Id);
  std::vector<std::string> texts;
  // Values and kinds are matched by position, so an error must list its values in the order of its
  // message's arguments. An empty value still adds an empty text, which keeps the later ones in
  // their places.
  for (size_t k = 0; k < e.Values.size(); ++k)
    texts.push_back(ValueText(e.Values[k], kinds[k], l, voice));
  return voice == TVoice::Window ? SayInWindow(e.Id, texts)
                                 : Say(l, e.Id, texts);
}

std::string WindowText(const std::exception& error) {
  if (auto* e = dynamic_cast<const EUpdateError*>(&error))
    return TellUpdateError(*e, TLanguage::Chinese, TVoice::Window);
  return error.what();
}

std::string ExplainError(const std::exception& error, TLanguage l) {
  // Tested before the general Exception path because such an error brings its whole message and
  // needs no headline or file detail.
  if (auto* e = dynamic_cast<const EUpdateError*>(&error))
    return TellUpdateError(*e, l, TVoice::CommandLine);
  auto* e = dynamic_cast<const Exception*>(&error);
  if (!e) return error.what();
  const ErrorDetail& d = e->Detail;
  const std::string headline = Headline(*e, l);
  if (auto* set = dynamic_cast<const EUpdateSetError*>(e)) {
    // The record at fault first; the file it points past, if another.
    const std::string where =
        PlaceText(l, set->Record.empty() ? d.Path : set->Record, set->Place);
    // One file is named when the record's own file is at fault: no separate record, the same path,
    // or a negative length, which is wrong whatever file it points into. Otherwise both the record
    // and the file it points past are named.
    if (set->Record.empty() || set->Record == d.Path || d.Length < 0)
      return Then(l, headline,
                  Say(l, TMsg::UpdateSetDamaged, {where, ReadProblem(l, d)}));
    return Then(
        l, headline,
        Say(l, TMsg::UpdateSetPointsPast, {where, d.Path, ReadProblem(l, d)}));
  }
  if (dynamic_cast<const EFOpenError*>(e))
    return Then(l, headline, FaultText(l, d));  // the headline has the path
  if (d.Path.empty()) return headline;
  std::string what;
  if (dynamic_cast<const EReadError*>(e))
    what = ReadProblem(l, d);
  else if (d.Offset >= 0)
    what = Say(l, TMsg::CouldNotWrite,
               {Bytes(l, d.Length), std::to_string(d.Offset)});
  // Joined from the inside out: headline, path, what happened, fault. An unknown offset or a fault
  // of None leaves its part out without a stray separator.
  return Then(l, headline, Then(l, Then(l, d.Path, what), FaultText(l, d)));
}

// A null pointer gives an empty text.
std::string ExplainError(const std::exception_ptr& error, TLanguage l) {
  return ExplainCause(error, l);
}

std::string PathAndReason(const ErrorDetail& detail, TLanguage l) {
  return Then(l, detail.Path, FaultText(l, detail));
}
