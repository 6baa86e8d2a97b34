/*
 * Turns a refused plan into an error by looking its reason up in a table and filling one argument
 * list shared by nearly all reasons. The moment the pass or undo began goes in twice, in UTC and
 * in the user's time zone. Both local formats fall back to the UTC one when the system gives no
 * local time.
 */
#include "updater/history/RefusalError.h"

#include <cstdio>

#include "platform/Clock.h"
#include "updater/history/HistoryLine.h"

std::string ReadableUtc(int64_t time) {
  std::string t = FormatUtc(time);
  // Relies on FormatUtc giving a ten-character date, one separator and one closing character after
  // the seconds.
  t[10] = ' ';
  t.pop_back();
  return t + " UTC";
}

std::string ReadableLocal(int64_t time) {
  TLocalTime l;
  int64_t asUtc = 0;
  // The local reading taken for UTC, less the moment: the zone's offset.
  if (!LocalTimeOf(time, &l) ||
      !UtcSecondsOf(l.Year, l.Month, l.Day, l.Hour, l.Minute, l.Second, &asUtc))
    return ReadableUtc(time);
  // Local 11:04:05 at 03:04:05 UTC gives 28800 seconds, so 480 minutes and "+8".
  const int64_t minutes = (asUtc - time) / 60;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d UTC", l.Year,
                l.Month, l.Day, l.Hour, l.Minute, l.Second);
  std::string out = text;
  if (minutes != 0) {
    // The sign is written apart from the digits: -30 minutes must give "-0:30", but -30 / 60 is 0
    // and would lose it.
    const int64_t m = minutes < 0 ? -minutes : minutes;
    out += (minutes < 0 ? "-" : "+") + std::to_string(m / 60);
    if (m % 60) out += (m % 60 < 10 ? ":0" : ":") + std::to_string(m % 60);
  }
  return out;
}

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
// None and NothingToUndo have no row; the latter is answered before the lookup.
constexpr TRefusalId kRefusalIds[] = {
    {Refusal::TWhy::CutMergeOutOfBounds, TUpdateErrorId::CutMergeOutOfBounds},
    {Refusal::TWhy::CutMergeShrunk, TUpdateErrorId::CutMergeShrunk},
    {Refusal::TWhy::CutMergeOtherSet, TUpdateErrorId::CutMergeOtherSet},
    {Refusal::TWhy::CutMergeOtherClient, TUpdateErrorId::CutMergeOtherClient},
    {Refusal::TWhy::CutMergeForeign, TUpdateErrorId::CutMergeForeign},
    {Refusal::TWhy::CutMergeForeignReached,
     TUpdateErrorId::CutMergeForeignReached},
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
  // Internal doubles as "no row found", so a new reason without a row ends there, with no
  // arguments.
  TUpdateErrorId id = TUpdateErrorId::Internal;
  for (const TRefusalId& known : kRefusalIds)
    if (known.Why == r.Why) id = known.Id;
  if (id == TUpdateErrorId::Internal) return EUpdateError(id, {});
  const bool named = r.NamesArchive;
  // Arguments go by position: without a named archive its four places stay as empty strings,
  // keeping the history path sixth.
  return EUpdateError(id,
                      {ReadableUtc(r.Time), named ? p.Client(r.Archive) : "",
                       named ? std::to_string(r.Found) : "",
                       named ? std::to_string(r.Least) : "",
                       named ? std::to_string(r.Most) : "", history,
                       ReadableLocalChinese(r.Time), p.Root});
}
