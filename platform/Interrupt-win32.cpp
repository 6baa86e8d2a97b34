// Win32 backend: a console control handler, which the system runs on a
// thread of its own. Ctrl+C and Ctrl+Break only set the flag. For a close,
// log-off or shut-down event the process ends as soon as the handler
// returns, so the handler holds it until the pass has rolled back (the
// system allows some seconds for that).
#include <windows.h>

#include "platform/Interrupt.h"

namespace {

std::atomic<bool> Requested{false};
HANDLE Done = nullptr;  // manual-reset event: the work is over

BOOL WINAPI OnConsoleEvent(DWORD event) {
  Requested.store(true);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  if (Done) ::WaitForSingleObject(Done, INFINITE);
  return TRUE;
}

}  // namespace

void CatchInterrupts() {
  if (!Done) Done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

const std::atomic<bool>& InterruptRequest() { return Requested; }

void InterruptibleWorkDone() {
  if (Done) ::SetEvent(Done);
}
