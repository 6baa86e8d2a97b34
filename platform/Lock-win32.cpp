// Windows: a critical section (Windows 2000 and later).
#include <windows.h>

#include <new>

#include "platform/Lock.h"

namespace {
// Space_ is declared as bytes; launder yields a pointer to the section that placement new built
// there.
CRITICAL_SECTION* SectionIn(unsigned char* space) {
  return std::launder(reinterpret_cast<CRITICAL_SECTION*>(space));
}
}  // namespace

TLock::TLock() {
  static_assert(sizeof(CRITICAL_SECTION) <= sizeof Space_ &&
                alignof(CRITICAL_SECTION) <= kInPlaceAlign);
  ::InitializeCriticalSection(new (Space_) CRITICAL_SECTION);
}

TLock::~TLock() { ::DeleteCriticalSection(SectionIn(Space_)); }

// The owner may enter again, with one Leave per Enter; shared code cannot rely on this, as the
// POSIX mutex does not allow it.
void TLock::Enter() { ::EnterCriticalSection(SectionIn(Space_)); }

void TLock::Leave() { ::LeaveCriticalSection(SectionIn(Space_)); }
