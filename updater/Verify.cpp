#include "updater/Verify.h"

#include "updater/Records.h"
#include "updater/UpdateReader.h"

namespace {

class Checker {
 public:
  Checker(VerifyReport& report, size_t maxFindings)
      : Report_(report), Max_(maxFindings) {}

  void Add(VerifyFinding::TKind kind, const std::string& path, int64_t record,
           const std::string& what) {
    ++Report_.Problems;
    if (Report_.Findings.size() < Max_)
      Report_.Findings.push_back(
          {kind, path, record,
           "记录 " + std::to_string(record) + " " + what + "：" + path});
  }

 private:
  VerifyReport& Report_;
  size_t Max_;
};

bool Inside(int64_t address, int64_t length, int64_t size) {
  return address >= 0 && length >= 0 && address <= size &&
         length <= size - address;
}

// The action blocks of one animation, and the graphic numbers of their
// frames, must lie wholly inside their files.
bool AnimationInside(UpdateReader& anime, int64_t address, unsigned actions,
                     int64_t graphicCount) {
  const int64_t size = anime.FileSize();
  for (unsigned k = 0; k < actions; ++k) {
    if (!Inside(address, ActionHeader::Size, size)) return false;
    const int32_t frames =
        ActionHeader::FrameCount(anime.Fetch(address, ActionHeader::Size));
    if (!Inside(address, ActionBlockSize(frames), size)) return false;
    address += ActionHeader::Size;
    for (int32_t f = 0; f < frames; ++f, address += FrameRecord::Size)
      if (FrameRecord::GraphicNumber(anime.Fetch(address, FrameRecord::Size)) >=
          uint64_t(graphicCount))
        return false;
  }
  return true;
}

}  // namespace

VerifyReport VerifyArchives(TFileSystem& fs, const UpdatePaths& paths,
                            size_t maxFindings) {
  auto animeinfoFile = fs.OpenFile(paths.Animeinfo, fmOpenRead);
  auto animeFile = fs.OpenFile(paths.Anime, fmOpenRead);
  auto graphicinfoFile = fs.OpenFile(paths.Graphicinfo, fmOpenRead);
  auto graphicFile = fs.OpenFile(paths.Graphic, fmOpenRead);
  UpdateReader animeinfo(*animeinfoFile, 64 * 1024);
  UpdateReader anime(*animeFile, 256 * 1024);
  UpdateReader graphicinfo(*graphicinfoFile, 256 * 1024);
  const int64_t graphicSize = graphicFile->Size();

  VerifyReport report;
  Checker check(report, maxFindings);
  using K = VerifyFinding::TKind;
  report.Animations = animeinfo.FileSize() / AnimeInfoRecord::Size;
  report.Graphics = graphicinfo.FileSize() / GraphicInfoRecord::Size;
  if (animeinfo.FileSize() % AnimeInfoRecord::Size != 0)
    check.Add(K::TornTail, paths.Animeinfo, report.Animations,
              "之后有不完整的记录（文件大小不是 12 的整数倍）");
  if (graphicinfo.FileSize() % GraphicInfoRecord::Size != 0)
    check.Add(K::TornTail, paths.Graphicinfo, report.Graphics,
              "之后有不完整的记录（文件大小不是 40 的整数倍）");

  for (int64_t n = 0; n < report.Graphics; ++n) {
    const uint8_t* r =
        graphicinfo.Fetch(n * GraphicInfoRecord::Size, GraphicInfoRecord::Size);
    if (GraphicInfoRecord::GraphicNumber(r) != uint64_t(n))
      check.Add(K::NumberMismatch, paths.Graphicinfo, n,
                "的图档编号与其位置不符");
    if (!Inside(GraphicInfoRecord::DataAddress(r),
                GraphicInfoRecord::DataLength(r), graphicSize))
      check.Add(K::OutsideData, paths.Graphicinfo, n, "指向图档数据文件之外");
  }
  for (int64_t n = 0; n < report.Animations; ++n) {
    const uint8_t* r =
        animeinfo.Fetch(n * AnimeInfoRecord::Size, AnimeInfoRecord::Size);
    if (!AnimationInside(anime, AnimeInfoRecord::DataAddress(r),
                         AnimeInfoRecord::ActionCount(r), report.Graphics))
      check.Add(K::OutsideData, paths.Animeinfo, n,
                "指向动画数据文件或图档索引之外");
  }
  return report;
}
