/*
 * Takes the four archive sizes and later truncates each archive that differs back to them,
 * flushing it.
 */
#include "updater/CutBack.h"

FourSizes SizesOf(const ClientArchives& a) {
  FourSizes s;
  for (TArchive k : kArchives) s[k] = a[k]->Size();
  return s;
}

void CutBack(const ClientArchives& a, const FourSizes& to) {
  for (TArchive k : kArchives) {
    if (a[k]->Size() == to[k]) continue;
    a[k]->Truncate(to[k]);
    a[k]->Flush();
  }
}
