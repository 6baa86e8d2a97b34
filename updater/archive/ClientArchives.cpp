/*
 * Opens the client archives in one mode; the plain pointers in Files are good only while the
 * returned Owned streams live.
 */
#include "updater/archive/ClientArchives.h"

OpenArchives OpenClientArchives(TFileSystem& fs, const UpdatePaths& paths,
                                TFileMode mode) {
  OpenArchives open;
  for (TArchive k : kArchives) {
    open.Owned[k] = fs.OpenFile(paths.Client[k], mode);
    open.Files[k] = open.Owned[k].get();
  }
  return open;
}
