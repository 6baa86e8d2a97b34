/*
 * Measures the client archives and truncates those whose size differs, calling between just ahead
 * of a second or later cut, so skipped archives trigger nothing.
 */
#include "updater/history/CutBack.h"

FourSizes SizesOf(const ClientArchives& a) {
  FourSizes s;
  for (TArchive k : kArchives) s[k] = a[k]->Size();
  return s;
}

void CutBack(const ClientArchives& a, const FourSizes& to,
             const std::function<void()>& between) {
  bool cut = false;
  for (TArchive k : kArchives) {
    if (a[k]->Size() == to[k]) continue;
    if (cut && between) between();
    a[k]->Truncate(to[k]);
    a[k]->Flush();
    cut = true;
  }
}
