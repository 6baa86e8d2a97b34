#include "cli/Report.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Count(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Contents(const MergeTotals& t) {
  return Count(t.Animations, "animation", "animations") + ", " +
         Count(t.Actions, "action", "actions") + ", " +
         Count(t.Frames, "frame", "frames") + ", " +
         Count(t.Graphics, "graphic", "graphics");
}

std::string Line(const std::string& path, size_t width, int64_t start,
                 int64_t bytes) {
  char text[80];
  std::snprintf(text, sizeof text, " %14lld bytes  (%lld -> %lld)\n",
                (long long)bytes, (long long)start, (long long)(start + bytes));
  return "  " + path + std::string(width - path.size(), ' ') + text;
}

}  // namespace

std::string MergeSummary(const MergeTotals& t) {
  return "merged " + Contents(t) + "; appended " +
         std::to_string(t.AnimeinfoBytes + t.AnimeBytes + t.GraphicinfoBytes +
                        t.GraphicBytes) +
         " bytes\n";
}

std::string CheckReport(const MergeTotals& t, const UpdatePaths& p) {
  size_t width = 0;
  for (const std::string* path :
       {&p.Animeinfo, &p.Anime, &p.Graphicinfo, &p.Graphic})
    width = std::max(width, path->size());
  return "update set is sound: " + Contents(t) + "\n" +
         "a merge would append:\n" +
         Line(p.Animeinfo, width, t.AnimeinfoStart, t.AnimeinfoBytes) +
         Line(p.Anime, width, t.AnimeStart, t.AnimeBytes) +
         Line(p.Graphicinfo, width, t.GraphicinfoStart, t.GraphicinfoBytes) +
         Line(p.Graphic, width, t.GraphicStart, t.GraphicBytes);
}

std::string VerifyText(const VerifyReport& report) {
  std::string out;
  for (const VerifyFinding& f : report.Findings) out += f.Message + "\n";
  const int64_t found = report.Problems + report.RepairableTails;
  if (found > int64_t(report.Findings.size()))
    out += "... " + std::to_string(found - int64_t(report.Findings.size())) +
           " more\n";
  out += std::to_string(report.Animations) + " animations, " +
         std::to_string(report.Graphics) + " graphics: " +
         (report.Clean() ? std::string("sound")
                         : std::to_string(report.Problems) + " problems");
  if (report.RepairableTails > 0)
    out += "; " + std::to_string(report.RepairableTails) + " partial record" +
           (report.RepairableTails == 1 ? "" : "s") +
           " at the end left by an interrupted write, which the next merge "
           "cuts off";
  return out + "\n";
}
