/*
 * Checks the client archives without changing them, and reports what is wrong. Both indexes are
 * first looked at for an incomplete last record, then every whole record is read in order and
 * tested against the file it points into. Findings go through one Checker, which keeps the counts
 * in the report and limits how many are listed. Nothing is caught here, so an exception from
 * opening or reading ends the check without a report.
 */
#include "updater/Verify.h"

#include "updater/RecordChecks.h"
#include "updater/Records.h"
#include "updater/TornTail.h"
#include "updater/UpdateReader.h"

namespace {

class Checker {
 public:
  Checker(VerifyReport& report, size_t maxFindings)
      : Report_(report), Max_(maxFindings) {}

  // Counts a finding; returns it while there is room to keep it, else null.
  VerifyFinding* Add(VerifyFinding::TKind kind, VerifyFinding::TIndex index,
                     const std::string& path, int64_t record,
                     const std::string& what, bool repairable = false) {
    if (repairable)
      ++Report_.RepairableTails;
    else
      ++Report_.Problems;
    // The counts above go up before this limit applies, so they stay exact when the list is full.
    if (Report_.Findings.size() >= Max_) return nullptr;
    VerifyFinding f{
        kind, index, path, record,
        "记录 " + std::to_string(record) + " " + what + "：" + path};
    f.Repairable = repairable;
    Report_.Findings.push_back(std::move(f));
    // Points into the vector, so it must be used before the next Add, which may move the elements.
    return &Report_.Findings.back();
  }

 private:
  VerifyReport& Report_;
  size_t Max_;
};

// The finding is numbered records, one past the last whole record: with a recordSize of 12, a file
// of 125 bytes has whole records 0 to 9 and the finding names record 10. Only a Sound tail counts
// as repairable.
void CheckTail(Checker& check, VerifyFinding::TIndex index,
               const TornTail& tail, int recordSize, int64_t records) {
  if (!tail.Torn()) return;
  const std::string what = "之后有 " + std::to_string(tail.Extra()) +
                           " 字节不完整的记录（文件大小不是 " +
                           std::to_string(recordSize) + " 的整数倍）";
  VerifyFinding* f =
      check.Add(VerifyFinding::TKind::TornTail, index, tail.Path, records,
                what + (tail.Sound ? "，是中断的写入留下的，下次更新时会先截去"
                                   : "，且其前一条记录已损坏"),
                tail.Sound);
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
  tails.Animeinfo.Path = paths.Animeinfo;
  tails.Graphicinfo.Path = paths.Graphicinfo;
  UpdateReader animeinfo(*files[TArchive::Animeinfo], 64 * 1024);
  UpdateReader anime(*files[TArchive::Anime], 256 * 1024);
  UpdateReader graphicinfo(*files[TArchive::Graphicinfo], 256 * 1024);
  const int64_t graphicSize = files[TArchive::Graphic]->Size();

  VerifyReport report;
  Checker check(report, maxFindings);
  using K = VerifyFinding::TKind;
  using I = VerifyFinding::TIndex;
  // The division drops a partial record, so the loops below never fetch a torn tail.
  report.Animations = animeinfo.FileSize() / AnimeInfoRecord::Size;
  report.Graphics = graphicinfo.FileSize() / GraphicInfoRecord::Size;
  CheckTail(check, I::Animations, tails.Animeinfo, AnimeInfoRecord::Size,
            report.Animations);
  CheckTail(check, I::Graphics, tails.Graphicinfo, GraphicInfoRecord::Size,
            report.Graphics);

  for (int64_t n = 0; n < report.Graphics; ++n) {
    const uint8_t* r =
        graphicinfo.Fetch(n * GraphicInfoRecord::Size, GraphicInfoRecord::Size);
    // A graphic's number must equal its position in the index. This test and the next are
    // independent, so one record can give two findings.
    if (GraphicInfoRecord::GraphicNumber(r) != uint64_t(n))
      check.Add(K::NumberMismatch, I::Graphics, paths.Graphicinfo, n,
                "的图档编号与其位置不符");
    if (!RangeInside(GraphicInfoRecord::DataAddress(r),
                     GraphicInfoRecord::DataLength(r), graphicSize))
      check.Add(K::OutsideData, I::Graphics, paths.Graphicinfo, n,
                "指向图档数据文件之外");
  }
  for (int64_t n = 0; n < report.Animations; ++n) {
    const uint8_t* r =
        animeinfo.Fetch(n * AnimeInfoRecord::Size, AnimeInfoRecord::Size);
    // Needs report.Graphics, set above, as the limit for graphic references.
    if (!AnimationRecordSound(r, anime, report.Graphics))
      check.Add(K::OutsideData, I::Animations, paths.Animeinfo, n,
                "指向动画数据文件或图档索引之外");
  }
  return report;
}
