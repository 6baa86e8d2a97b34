// floor-copy: the floor a merge is timed against, as a program of its own
// (see FloorCopy.h). merge-bench starts it for every timed floor run.
//
//   floor-copy [--durable] DIR ANIMEINFO ANIME GRAPHICINFO GRAPHIC
//
// The four numbers are the bytes to append to each client archive: those
// the merge of DIR's update set appends.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "bench/FloorCopy.h"
#include "updater/messages/Explain.h"

int main(int argc, char** argv) {
  int i = 1;
  bool durable = false;
  if (i < argc && std::string(argv[i]) == "--durable") {
    durable = true;
    ++i;
  }
  if (argc - i != 5) {
    std::fputs(
        "usage: floor-copy [--durable] DIR ANIMEINFO ANIME GRAPHICINFO "
        "GRAPHIC\n",
        stderr);
    return 2;
  }
  const std::string dir = argv[i++];
  MergeTotals totals;
  for (TArchive k : kArchives) totals.Appended[k] = std::atoll(argv[i++]);
  try {
    FloorCopy(RealFileSystem(), UpdatePaths(dir), totals, durable);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "floor-copy: %s\n",
                 ExplainError(e, TLanguage::English).c_str());
    return 1;
  }
  return 0;
}
