#include "updater/CutBack.h"

FourSizes SizesOf(const ClientArchives& a) {
  FourSizes s;
  for (int k = 0; k < 4; ++k) s.Bytes[k] = a.Files[k]->Size();
  return s;
}

void CutBack(const ClientArchives& a, const FourSizes& to) {
  for (int k = 0; k < 4; ++k) {
    if (a.Files[k]->Size() == to.Bytes[k]) continue;
    a.Files[k]->Truncate(to.Bytes[k]);
    a.Files[k]->Flush();
  }
}
