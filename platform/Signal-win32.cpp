// Windows: an automatic-reset event (every version since NT).
#include <windows.h>

#include <cstring>

#include "platform/Signal.h"

namespace {

HANDLE EventIn(const unsigned char* space) {
  HANDLE event;
  std::memcpy(&event, space, sizeof event);
  return event;
}

}  // namespace

TSignal::TSignal() {
  static_assert(sizeof(HANDLE) <= sizeof Space_);
  // The first FALSE makes the event reset itself as it releases one waiter, so Take needs no
  // reset; the second starts it not given.
  HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::memcpy(Space_, &event, sizeof event);
  // CreateEventW returns null on failure; Ready_ then keeps the other methods and the destructor
  // from using the handle.
  Ready_ = event != nullptr;
}

TSignal::~TSignal() {
  if (Ready_) ::CloseHandle(EventIn(Space_));
}

void TSignal::Give() {
  if (Ready_) ::SetEvent(EventIn(Space_));
}

void TSignal::Take() {
  if (Ready_) ::WaitForSingleObject(EventIn(Space_), INFINITE);
}
