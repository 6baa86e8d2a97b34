// POSIX backend: the handlers only set a lock-free flag, which is safe in a
// signal handler. SA_RESTART keeps the file calls of the pass going; the
// pass looks at the flag between records.
#include <signal.h>

#include <initializer_list>

#include "platform/Interrupt.h"

namespace {

std::atomic<bool> Requested{false};
static_assert(std::atomic<bool>::is_always_lock_free,
              "the flag is set from a signal handler");

extern "C" void OnInterrupt(int) { Requested.store(true); }

}  // namespace

void CatchInterrupts() {
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP})
    sigaction(signal, &action, nullptr);
}

const std::atomic<bool>& InterruptRequest() { return Requested; }

void InterruptibleWorkDone() {}
