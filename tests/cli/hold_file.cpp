// Holds a file open as the commands that only look at it hold it (for
// reading, shared with other readers: --history, --check), until its input
// ends: for the tests of a merge that starts while a reader holds the
// merge history. Says "held" once it holds the file.
#include <cstdio>

#include "platform/Exceptions.h"
#include "platform/Stream.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hold-file FILE\n");
    return 2;
  }
  try {
    const auto file = RealFileSystem().OpenFile(argv[1], fmOpenReadShared);
    std::printf("held\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
  } catch (const Exception& e) {
    std::fprintf(stderr, "hold-file: %s\n", e.Message.c_str());
    return 1;
  }
  return 0;
}
