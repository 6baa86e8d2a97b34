/*
 * Turns a refused plan into the error the user reads. The reason picks the message id from a
 * table, and the plan's time, archive and sizes become text arguments in fixed places, which
 * ErrorArgs later reads by index.
 */
#include "updater/RefusalError.h"

#include "platform/Clock.h"

// Needs FormatUtc's text to be a ten-character date, one separator, the time and one closing
// character; the separator becomes a space and the last character is dropped.
std::string ReadableUtc(int64_t time) {
  std::string t = FormatUtc(time);
  t[10] = ' ';
  t.pop_back();
  return t + " UTC";
}

// Falls back to UTC when the local time cannot be had. Only the minute is padded: five past nine
// gives "9:05".
std::string ReadableLocalChinese(int64_t time) {
  TLocalTime l;
  if (!LocalTimeOf(time, &l)) return ReadableUtc(time);
  const std::string minute =
      (l.Minute < 10 ? "0" : "") + std::to_string(l.Minute);
  return std::to_string(l.Year) + "年" + std::to_string(l.Month) + "月" +
         std::to_string(l.Day) + "日 " + std::to_string(l.Hour) + ":" + minute;
}

namespace {

// The error each refusal is told as.
struct TRefusalId {
  Refusal::TWhy Why;
  TUpdateErrorId Id;
};
// A reason without a row here is told as Internal. NothingToUndo has none because its arguments
// differ.
constexpr TRefusalId kRefusalIds[] = {
    {Refusal::TWhy::CutMergeOutOfBounds, TUpdateErrorId::CutMergeOutOfBounds},
    {Refusal::TWhy::CutMergeShrunk, TUpdateErrorId::CutMergeShrunk},
    {Refusal::TWhy::CutMergeOtherSet, TUpdateErrorId::CutMergeOtherSet},
    {Refusal::TWhy::CutMergeOtherClient, TUpdateErrorId::CutMergeOtherClient},
    {Refusal::TWhy::CutUndoOutOfBounds, TUpdateErrorId::CutUndoOutOfBounds},
    {Refusal::TWhy::CutUndoOtherClient, TUpdateErrorId::CutUndoOtherClient},
    {Refusal::TWhy::UndoAfterCutMerge, TUpdateErrorId::UndoAfterCutMerge},
    {Refusal::TWhy::UndoMovedOn, TUpdateErrorId::UndoMovedOn},
    {Refusal::TWhy::UndoOtherClient, TUpdateErrorId::UndoOtherClient},
};

}  // namespace

EUpdateError RefusalError(const Refusal& r, const UpdatePaths& p,
                          const std::string& history) {
  if (r.Why == Refusal::TWhy::NothingToUndo)
    return EUpdateError(TUpdateErrorId::NothingToUndo, {p.Root});
  TUpdateErrorId id = TUpdateErrorId::Internal;
  for (const TRefusalId& known : kRefusalIds)
    if (known.Why == r.Why) id = known.Id;
  if (id == TUpdateErrorId::Internal) return EUpdateError(id, {});
  const bool named = r.NamesArchive;
  // Without a named archive its four places stay as empty strings, so the history path is still
  // argument 5 and the folder 7.
  return EUpdateError(id,
                      {ReadableUtc(r.Time), named ? p.Client(r.Archive) : "",
                       named ? std::to_string(r.Found) : "",
                       named ? std::to_string(r.Least) : "",
                       named ? std::to_string(r.Most) : "", history,
                       ReadableLocalChinese(r.Time), p.Root});
}
