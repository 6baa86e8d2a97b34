/*
 * Checks both client indexes record by record and reports torn tails, wrong graphic numbers and
 * records that point outside their data. Torn tails are looked for first, then graphics, then
 * animations, and each finding passes through one Checker, which counts it even when the list is
 * full. The record counts are taken before the walks, because the animation walk measures its
 * frames against the graphic count.
 */
#include "updater/check/Verify.h"

#include "updater/archive/RecordChecks.h"
#include "updater/archive/Records.h"
#include "updater/archive/UpdateReader.h"
#include "updater/check/TornTail.h"

namespace {

class Checker {
 public:
  Checker(VerifyReport& report, size_t maxFindings)
      : Report_(report), Max_(maxFindings) {}

  // Counts a finding; returns it while there is room to keep it, else null.
  VerifyFinding* Add(VerifyFinding::TKind kind, VerifyFinding::TIndex index,
                     const std::string& path, int64_t record,
                     bool repairable = false) {
    if (repairable)
      ++Report_.RepairableTails;
    else
      ++Report_.Problems;
    // The counters have already moved by now: with room for 50 findings, 60 problems leave
    // Problems at 60 and 50 entries in the list.
    if (Report_.Findings.size() >= Max_) return nullptr;
    VerifyFinding f{kind, index, path, record};
    f.Repairable = repairable;
    Report_.Findings.push_back(std::move(f));
    // Good only until the next Add, whose push_back may move the elements.
    return &Report_.Findings.back();
  }

 private:
  VerifyReport& Report_;
  size_t Max_;
};

void CheckTail(Checker& check, VerifyFinding::TIndex index,
               const TornTail& tail, int recordSize, int64_t records) {
  if (!tail.Torn()) return;
  VerifyFinding* f = check.Add(VerifyFinding::TKind::TornTail, index, tail.Path,
                               records, tail.Sound);
  if (!f) return;
  f->Extra = tail.Extra();
  f->RecordSize = recordSize;
}

}  // namespace

VerifyReport VerifyArchives(TFileSystem& fs, const UpdatePaths& paths,
                            size_t maxFindings) {
  const OpenArchives open = OpenClientArchives(fs, paths, fmOpenReadShared);
  const ClientArchives& files = open.Files;
  ClientTails tails = FindTornTails(files);
  // FindTornTails is given streams and no paths, so the names are filled in here, before CheckTail
  // copies them into findings.
  tails.Animeinfo.Path = paths.Client[TArchive::Animeinfo];
  tails.Graphicinfo.Path = paths.Client[TArchive::Graphicinfo];
  UpdateReader animeinfo(*files[TArchive::Animeinfo], 64 * 1024);
  UpdateReader anime(*files[TArchive::Anime], 256 * 1024);
  UpdateReader graphicinfo(*files[TArchive::Graphicinfo], 256 * 1024);
  const int64_t graphicSize = files[TArchive::Graphic]->Size();

  VerifyReport report;
  Checker check(report, maxFindings);
  using K = VerifyFinding::TKind;
  using I = VerifyFinding::TIndex;
  // Whole division leaves a torn tail out of the walks: a graphic index of 85 bytes counts 2
  // records, and its last 5 bytes are never fetched as a record.
  report.Animations = animeinfo.FileSize() / AnimeInfoRecord::Size;
  report.Graphics = graphicinfo.FileSize() / GraphicInfoRecord::Size;
  // Tails go in before the record checks, so that a long run of damaged records cannot crowd them
  // out of the kept list.
  CheckTail(check, I::Animations, tails.Animeinfo, AnimeInfoRecord::Size,
            report.Animations);
  CheckTail(check, I::Graphics, tails.Graphicinfo, GraphicInfoRecord::Size,
            report.Graphics);

  for (int64_t n = 0; n < report.Graphics; ++n) {
    const uint8_t* r =
        graphicinfo.Fetch(n * GraphicInfoRecord::Size, GraphicInfoRecord::Size);
    // This test and the next are independent, so one graphic record can add two to Problems.
    if (GraphicInfoRecord::GraphicNumber(r) != uint64_t(n))
      check.Add(K::NumberMismatch, I::Graphics,
                paths.Client[TArchive::Graphicinfo], n);
    // With 1000 bytes of data, address 990 passes with length 10 and fails with 11; a negative
    // length fails too.
    if (!RangeInside(GraphicInfoRecord::DataAddress(r),
                     GraphicInfoRecord::DataLength(r), graphicSize))
      check.Add(K::OutsideData, I::Graphics,
                paths.Client[TArchive::Graphicinfo], n);
  }
  for (int64_t n = 0; n < report.Animations; ++n) {
    const uint8_t* r =
        animeinfo.Fetch(n * AnimeInfoRecord::Size, AnimeInfoRecord::Size);
    // An animation gives one finding at most, however many of its blocks or frames are wrong.
    if (!AnimationRecordSound(r, anime, report.Graphics))
      check.Add(K::OutsideData, I::Animations,
                paths.Client[TArchive::Animeinfo], n);
  }
  return report;
}
