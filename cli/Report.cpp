#include "cli/Report.h"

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

std::string Line(const std::string& path, int64_t start, int64_t bytes) {
  char text[64];
  std::snprintf(text, sizeof text, " %14lld bytes  (%lld -> %lld)\n",
                (long long)bytes, (long long)start, (long long)(start + bytes));
  return "  " + path + text;
}

}  // namespace

std::string MergeSummary(const MergeTotals& t) {
  return "merged " + Contents(t) + "; appended " +
         std::to_string(t.AnimeinfoBytes + t.AnimeBytes + t.GraphicinfoBytes +
                        t.GraphicBytes) +
         " bytes\n";
}

std::string CheckReport(const MergeTotals& t, const UpdatePaths& p) {
  return "update set is sound: " + Contents(t) + "\n" +
         "a merge would append:\n" +
         Line(p.Animeinfo, t.AnimeinfoStart, t.AnimeinfoBytes) +
         Line(p.Anime, t.AnimeStart, t.AnimeBytes) +
         Line(p.Graphicinfo, t.GraphicinfoStart, t.GraphicinfoBytes) +
         Line(p.Graphic, t.GraphicStart, t.GraphicBytes);
}
