/*
 * Turns what the engine knows about past merges, recoveries, undos and given-up work into text in
 * the language passed in. The functions write nothing to the console and keep no state: they build
 * strings, and the callers in cli/Run.cpp print them. The wording comes from Say and CountOf; the
 * code here chooses the message and works out its numbers and times. HistoryText also numbers the
 * merges, and those are the numbers a user hands back to --undo.
 */
#include "cli/HistoryReport.h"

#include "updater/text/Hex.h"
#include "updater/text/Times.h"

namespace {

// Identifies a set by its index hash in hex and by each update file's name with its size, joined
// by SayList in the order of kArchives.
std::string SetText(const SetIdentity& s, TLanguage l) {
  std::vector<std::string> files;
  for (TArchive k : kArchives)
    files.push_back(std::string(ArchiveFileName(k, TSide::Update)) + " " +
                    std::to_string(s.Files[k]));
  return Say(l, TMsg::HistorySet, {Hex64(s.IndexHash), SayList(l, files)});
}

// Expects from to be the larger state, before the cut: totals of 1500 and 1200 give 300 bytes.
// Swapped arguments would give a negative count.
std::string Removed(const FourSizes& from, const FourSizes& to, TLanguage l) {
  return CountOf(l, TNoun::Bytes, from.Total() - to.Total());
}

}  // namespace

std::string HistoryText(const MergeHistory& h, const std::string& folder,
                        const std::string& file, TLanguage l) {
  std::string out;
  // Merges too old for the history's memory still count.
  int64_t n = h.EarlierMerges();
  // The number is raised just before it is printed, so with 3 earlier merges the first one listed
  // is 4. Skipped records use up no number, while an undone merge keeps its line and its number.
  for (const MergeRecord& m : h.Merges()) {
    // Laid again by a removal: the merge that laid it stands in its place.
    if (!m.Completed || m.Moved) continue;
    const std::string undone =
        !m.Undone ? std::string()
        : m.Removed
            ? Say(l, TMsg::HistoryTakenOut, {ReadableLocal(m.UndoneTime)})
            : Say(l, TMsg::HistoryUndone, {ReadableLocal(m.UndoneTime)});
    out += "  " +
           Say(l, TMsg::HistoryEntry,
               {std::to_string(++n), ReadableLocal(m.MergedTime()),
                SetText(m.MergedSet(), l), CountOf(l, TNoun::Bytes, m.Added()),
                undone}) +
           "\n";
  }
  // The heading goes in front last because it depends on the final n. Earlier merges alone make n
  // positive, so the heading can be HistoryOf with no entry below it.
  out = Say(l, n > 0 ? TMsg::HistoryOf : TMsg::HistoryNone, {folder, file}) +
        "\n" + out;
  // Relies on a pending CutMerge coming with a last merge, as the pointer is used unchecked.
  if (h.Pending() == MergeHistory::TPending::CutMerge)
    out += Say(l, TMsg::HistoryCutMergePending,
               {ReadableLocal(h.LastMerge()->Time)}) +
           "\n";
  const MergeRecord* last = h.LastMerge();
  // A forgotten merge is mentioned only if it is the last one and no cut work is pending.
  if (h.Pending() == MergeHistory::TPending::None && last && last->Forgotten)
    out += Say(l, TMsg::HistoryForgotten, {ReadableLocal(last->Time)}) + "\n";
  // Asked separately from Pending(), so this line can appear together with either of the cut
  // notices.
  if (const HistoryEvent* removal = h.PendingRemoval())
    out += Say(l, TMsg::HistoryRemovalPending, {ReadableLocal(removal->Time)}) +
           "\n";
  if (h.Pending() == MergeHistory::TPending::CutUndo)
    out += Say(l, TMsg::HistoryCutUndoPending,
               {ReadableLocal(h.PendingUndo().Time)}) +
           "\n";
  return out;
}

std::string RecoveryLines(const std::vector<RecoveryNote>& notes, bool done,
                          TLanguage l) {
  std::string out;
  // No notes give an empty string, which lets Settled in cli/Run.cpp join the result without a
  // test.
  for (const RecoveryNote& note : notes) {
    const std::string when = ReadableLocal(note.Time);
    switch (note.Kind) {
      case RecoveryNote::TKind::CutBack:
        // A pass that appended nothing is settled without a word.
        if (note.From == note.To) continue;
        out += Say(l, done ? TMsg::RecoveredCutBack : TMsg::WouldCutBack,
                   {Removed(note.From, note.To, l), when});
        break;
      case RecoveryNote::TKind::Settled:
        out +=
            Say(l, done ? TMsg::RecoveredSettled : TMsg::WouldSettle, {when});
        break;
      case RecoveryNote::TKind::UndoFinished:
        out += Say(l, done ? TMsg::RecoveredUndo : TMsg::WouldFinishUndo,
                   {Removed(note.From, note.To, l), when});
        break;
      case RecoveryNote::TKind::MergedBefore:
        out +=
            Say(l, done ? TMsg::MergedBefore : TMsg::WouldDeleteOnly, {when});
        break;
      case RecoveryNote::TKind::EndRecorded:
        // To: where that merge ended; anything past it another program's.
        if (note.From == note.To)
          out +=
              Say(l, done ? TMsg::EndRecordedAlone : TMsg::WouldRecordEndAlone,
                  {when});
        else
          out +=
              Say(l, done ? TMsg::EndRecorded : TMsg::WouldRecordEnd, {when});
        break;
      case RecoveryNote::TKind::Completed:
        out += Say(l, done ? TMsg::Completed : TMsg::WouldComplete,
                   {when, std::to_string(note.Records)});
        break;
      case RecoveryNote::TKind::Continued:
        out += Say(l, done ? TMsg::Continued : TMsg::WouldContinue,
                   {when, std::to_string(note.Records)});
        break;
    }
    // Ends the line for the cases that break out of the switch. The continue in CutBack skips this
    // as well, otherwise a silent note would leave a blank line.
    out += "\n";
  }
  return out;
}

std::string ForgetText(const ForgetReport& r, const std::string& folder,
                       TLanguage l) {
  using W = ForgetReport::TWhat;
  if (r.What == W::Nothing)
    return Say(l, TMsg::NothingToForget, {folder, r.HistoryPath}) + "\n";
  std::string out =
      Say(l, r.What == W::CutMerge ? TMsg::ForgotMerge : TMsg::ForgotUndo,
          {ReadableLocal(r.Time)}) +
      "\n";
  // Without known sizes there is nothing to compare, so only the first line is given.
  if (!r.KnownSizes) return out;
  int64_t past = 0;
  bool smaller = false;
  // Growth is summed archive by archive and shrinkage is not set against it. With starts of 100
  // and 200 and present sizes of 150 and 180, past is 50 and not 30, and smaller is set.
  for (TArchive k : kArchives) {
    if (r.Now[k] > r.Start[k]) past += r.Now[k] - r.Start[k];
    if (r.Now[k] < r.Start[k]) smaller = true;
  }
  // Appended bytes take precedence: in that example the 50 bytes are reported and the smaller
  // archive is not mentioned.
  if (past > 0)
    out += Say(l, TMsg::ForgetLeavesAppended, {CountOf(l, TNoun::Bytes, past)});
  else
    out +=
        Say(l, smaller ? TMsg::ForgetLeavesSmaller : TMsg::ForgetLeavesAsBegun);
  return out + "\n";
}

std::string UndoText(const UndoReport& r, TLanguage l) {
  return Say(l, r.FinishedCutUndo ? TMsg::UndoFinished : TMsg::Undone,
             {ReadableLocal(r.Time), Removed(r.From, r.To, l)}) +
         "\n";
}
