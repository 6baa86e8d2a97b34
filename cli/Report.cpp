/*
 * Words the results of merge, check and verify passes, and of tail repairs, for cli/Run.cpp to
 * print. The public functions take finished reports and totals and return whole lines, using the
 * helpers above them for the parts they share or repeat. Nothing is measured or read here: the
 * figures are those the engine counted, apart from simple sums and differences.
 */
#include "cli/Report.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Contents(const MergeTotals& t, TLanguage l) {
  const std::string sep = Say(l, TMsg::ListSeparator);
  return CountOf(l, TNoun::Animations, t.Animations) + sep +
         CountOf(l, TNoun::Actions, t.Actions) + sep +
         CountOf(l, TNoun::Frames, t.Frames) + sep +
         CountOf(l, TNoun::Graphics, t.Graphics);
}

// Needs width to be at least path.size(): the subtraction is unsigned and would wrap to a huge
// padding. CheckReport ensures this by passing the longest client path. With width 12, a path of 9
// gets 3 spaces, so the numbers line up.
std::string Line(const std::string& path, size_t width, int64_t start,
                 int64_t bytes, TLanguage l) {
  // Large enough for any 64-bit values, which take up to 20 characters each. A start of 1000 with
  // 250 bytes gives "(1000 -> 1250)".
  char number[32], range[80];
  std::snprintf(number, sizeof number, " %14lld ", (long long)bytes);
  std::snprintf(range, sizeof range, "  (%lld -> %lld)\n", (long long)start,
                (long long)(start + bytes));
  return "  " + path + std::string(width - path.size(), ' ') + number +
         NounFor(l, TNoun::Bytes, bytes) + range;
}

std::string FindingText(const VerifyFinding& f, TLanguage l) {
  const std::string record = std::to_string(f.Record);
  switch (f.Kind) {
    case VerifyFinding::TKind::NumberMismatch:
      return Say(l, TMsg::FindingNumber, {f.Path, record});
    case VerifyFinding::TKind::OutsideData:
      return Say(l,
                 f.Index == VerifyFinding::TIndex::Graphics
                     ? TMsg::FindingGraphicOutside
                     : TMsg::FindingAnimationOutside,
                 {f.Path, record});
    // Leaves the switch for the return below it, which words torn tails alone.
    case VerifyFinding::TKind::TornTail:
      break;
  }
  // For a torn tail, Record is a count of whole records, not the number of one record as in the
  // cases above.
  return Say(
      l, f.Repairable ? TMsg::FindingTornRepairable : TMsg::FindingTornDamaged,
      {f.Path, CountOf(l, TNoun::Bytes, f.Extra),
       CountOf(l, TNoun::WholeRecords, f.Record),
       CountOf(l, TNoun::Bytes, f.RecordSize)});
}

}  // namespace

std::string MergeSummary(const MergeTotals& t, TLanguage l) {
  return Say(l, TMsg::Merged,
             {Contents(t, l), CountOf(l, TNoun::Bytes, t.Appended.Total())}) +
         "\n";
}

std::string CheckReport(const MergeTotals& t, const UpdatePaths& p, bool whole,
                        TLanguage l) {
  // The longest path has to be known before the first line is built, hence two loops over the
  // archives.
  size_t width = 0;
  for (TArchive k : kArchives) width = std::max(width, p.Client[k].size());
  // Of an index cut short only its whole records were read: "sound" would
  // contradict the warning just given.
  std::string out = Say(l, whole ? TMsg::CheckSound : TMsg::CheckSoundWhole,
                        {Contents(t, l)}) +
                    "\n" + Say(l, TMsg::CheckWouldAppend) + "\n";
  for (TArchive k : kArchives)
    out += Line(p.Client[k], width, t.Start[k], t.Appended[k], l);
  return out;
}

std::string VerifyText(const VerifyReport& report, TLanguage l) {
  std::string out;
  for (const VerifyFinding& f : report.Findings)
    out += FindingText(f, l) + "\n";
  // Findings can hold fewer entries than were counted. With 120 problems, 1 repairable tail and
  // 100 findings kept, the extra line speaks of 21 more.
  const int64_t found = report.Problems + report.RepairableTails;
  const int64_t kept = int64_t(report.Findings.size());
  if (found > kept)
    out += Say(l, TMsg::VerifyMore, {std::to_string(found - kept)}) + "\n";
  const std::string totals = CountOf(l, TNoun::Animations, report.Animations) +
                             Say(l, TMsg::ListSeparator) +
                             CountOf(l, TNoun::Graphics, report.Graphics);
  out += report.Clean()
             ? Say(l, TMsg::VerifySound, {totals})
             : Say(l, TMsg::VerifyProblems,
                   {totals, CountOf(l, TNoun::Problems, report.Problems)});
  // Tails are counted apart from Problems, so this is added after either verdict and on the same
  // line.
  if (report.RepairableTails > 0)
    out += Say(l, TMsg::VerifyTails,
               {CountOf(l, TNoun::PartialRecords, report.RepairableTails)});
  return out + "\n";
}

// The caller says through done whether the cuts were made or are only foreseen. An empty list
// gives an empty string.
std::string RepairLines(const std::vector<TornTail>& repairs, bool done,
                        TLanguage l) {
  std::string out;
  for (const TornTail& tail : repairs)
    out += Say(l, done ? TMsg::RepairCut : TMsg::RepairWouldCut,
               {CountOf(l, TNoun::Bytes, tail.Extra()), tail.Path}) +
           "\n";
  return out;
}
