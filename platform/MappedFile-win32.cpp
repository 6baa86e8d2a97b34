// Windows views: a read-only section of the file and views of it. A mapped
// byte the system cannot read raises EXCEPTION_IN_PAGE_ERROR in the reading
// thread; a vectored handler (Windows XP and later) turns it into a failed
// copy by resuming the thread in a landing function that jumps back into
// the guarded copy.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/MappedFile.h"

namespace {
HANDLE AsHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }
}  // namespace

bool TMappedFile::CreateSection() {
  HANDLE section = ::CreateFileMappingW(AsHandle(Handle_), nullptr,
                                        PAGE_READONLY, 0, 0, nullptr);
  if (!section) return false;
  Section_ = reinterpret_cast<intptr_t>(section);
  return true;
}

void TMappedFile::CloseSection() {
  if (Section_) ::CloseHandle(AsHandle(Section_));
  Section_ = 0;
}

const uint8_t* TMappedFile::MapView(int64_t start, size_t length) {
  void* data = ::MapViewOfFile(AsHandle(Section_), FILE_MAP_READ,
                               DWORD(uint64_t(start) >> 32),
                               DWORD(uint64_t(start)), length);
  if (!data) Error_ = long(::GetLastError());
  return static_cast<const uint8_t*>(data);
}

void TMappedFile::UnmapView(const uint8_t* data, size_t) {
  ::UnmapViewOfFile(data);
}

// A page fault on a cached file costs less here than a read call: every
// piece is copied out of the views.
size_t TMappedFile::ReadThreshold() { return SIZE_MAX; }

size_t TMappedFile::ReadPieces(const TPiece* pieces, size_t count) {
  for (size_t k = 0; k < count; ++k)
    CopyOut(pieces[k].Position, pieces[k].Buffer, pieces[k].Count);
  return count;
}

// ReadFile at an offset of its own: the handle's file pointer is used by
// nothing (see FileStream-win32.cpp), and the system serializes the calls
// on one handle.
bool TMappedFile::ReadAt(int64_t pos, void* buffer, size_t n,
                         long* code) const {
  uint8_t* to = static_cast<uint8_t*>(buffer);
  *code = 0;
  while (n > 0) {
    OVERLAPPED at = {};
    at.Offset = DWORD(uint64_t(pos));
    at.OffsetHigh = DWORD(uint64_t(pos) >> 32);
    const DWORD ask = n > (DWORD(1) << 30) ? DWORD(1) << 30 : DWORD(n);
    DWORD got = 0;
    if (!::ReadFile(AsHandle(Handle_), to, ask, &got, &at)) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_HANDLE_EOF) *code = long(error);
      return false;
    }
    if (got == 0) return false;
    to += got;
    pos += got;
    n -= got;
  }
  return true;
}

size_t TMappedFile::Granularity() {
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  return info.dwAllocationGranularity;
}

namespace {

// The copy in progress on this thread, if any. Set only around memcpy.
struct Guard {
  void* Jump[5];  // for __builtin_setjmp
  const uint8_t* From;
  const uint8_t* To;
};
thread_local Guard* tGuard = nullptr;

[[noreturn]] void Land() {
  Guard* guard = tGuard;
  tGuard = nullptr;
  __builtin_longjmp(guard->Jump, 1);
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* e) {
  const EXCEPTION_RECORD* record = e->ExceptionRecord;
  if (record->ExceptionCode != EXCEPTION_IN_PAGE_ERROR &&
      record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION)
    return EXCEPTION_CONTINUE_SEARCH;
  Guard* guard = tGuard;
  if (!guard || record->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
  const uint8_t* at =
      reinterpret_cast<const uint8_t*>(record->ExceptionInformation[1]);
  if (at < guard->From || at >= guard->To) return EXCEPTION_CONTINUE_SEARCH;
  // Resume in Land, on stack below the faulting frame, as if called there:
  // the jump then happens outside the system's exception dispatch.
  CONTEXT* c = e->ContextRecord;
#ifdef _WIN64
  c->Rsp = ((c->Rsp - 1024) & ~DWORD64(15)) - 8;
  c->Rip = reinterpret_cast<DWORD64>(&Land);
#else
  c->Esp = ((c->Esp - 1024) & ~DWORD(15)) - 4;
  c->Eip = reinterpret_cast<DWORD>(&Land);
#endif
  return EXCEPTION_CONTINUE_EXECUTION;
}

// A separate frame for the copy, so that the jump buffer's frame is intact
// when Land jumps back.
__attribute__((noinline)) bool CopyUnder(Guard& guard, void* dst,
                                         const void* src, size_t n) {
  if (__builtin_setjmp(guard.Jump)) return false;
  tGuard = &guard;
  // The handler reads the guard: no store may move across the copy.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(dst, src, n);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  tGuard = nullptr;
  return true;
}

}  // namespace

bool GuardedCopy(void* dst, const void* src, size_t n) {
  static PVOID handler = ::AddVectoredExceptionHandler(1, OnException);
  (void)handler;
  Guard guard;
  guard.From = static_cast<const uint8_t*>(src);
  guard.To = guard.From + n;
  return CopyUnder(guard, dst, src, n);
}
