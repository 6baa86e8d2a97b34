/*
 * Turns an error or a missing update set into the Chinese lines shown under the fixed text.
 * WindowAdvice asks Advice for the main line, which sorts by exception type first and leaves the
 * system's refusals to ForFault; there the fault, and for a missing file the side it belongs to,
 * picks the text. WindowAdvice then adds the rollback line where it is true. An empty string means
 * nothing to add, so callers can append results without a check. No state is kept: what the texts
 * need comes in through the facts.
 */
#include "shell/WindowAdvice.h"

#include <algorithm>
#include <cctype>

#include "platform/Exceptions.h"
#include "updater/messages/Messages.h"
#include "updater/messages/UpdateErrors.h"

namespace {

std::string Say(TMsg message, std::initializer_list<std::string> args) {
  return ::Say(TLanguage::Chinese, message, args);
}

bool IsUpdateFile(const UpdatePaths& paths, const std::string& path) {
  for (TArchive k : kArchives)
    if (paths.Update[k] == path) return true;
  return false;
}

bool IsClientArchive(const UpdatePaths& paths, const std::string& path) {
  for (TArchive k : kArchives)
    if (paths.Client[k] == path) return true;
  return false;
}

// The advice for a file the system refused, by why.
std::string ForFault(const ErrorDetail& d, const WindowAdviceFacts& facts) {
  switch (d.Fault) {
    case TFileFault::NotFound:
      if (IsUpdateFile(facts.Paths, d.Path))
        return Say(TMsg::AdviceMissingUpdateFile, {d.Path});
      if (IsClientArchive(facts.Paths, d.Path))
        return Say(TMsg::AdviceMissingClient, {d.Path});
      return std::string();
    case TFileFault::Held:
      return Say(TMsg::AdviceHeld, {d.Path});
    case TFileFault::ReadOnly:
      return Say(TMsg::AdviceReadOnly, {d.Path});
    case TFileFault::AccessDenied:
      return Say(TMsg::AdviceAccessDenied, {d.Path});
    case TFileFault::DiskFull:
      // The size is the whole update set's, not that of the write that failed, so the player
      // learns how much room the merge may need.
      return Say(TMsg::AdviceDiskFull,
                 {d.Path, ReadableSize(facts.SetBytes), facts.Drive});
    default:
      return std::string();
  }
}

std::string Advice(const std::exception& error,
                   const WindowAdviceFacts& facts) {
  if (auto* e = dynamic_cast<const EUpdateSetError*>(&error))
    return Say(TMsg::AdviceDamagedSet, {e->Record, e->Detail.Path});
  // The tool's own errors stop here, so their faults get no advice from ForFault.
  if (auto* e = dynamic_cast<const EUpdateError*>(&error))
    return e->Id == TMsg::NotRestored ? Say(TMsg::AdviceNotRestored, {})
                                      : std::string();
  auto* e = dynamic_cast<const Exception*>(&error);
  if (!e) return std::string();
  const std::string byFault = ForFault(e->Detail, facts);
  if (!byFault.empty()) return byFault;
  // Reached when the fault has no advice of its own, such as a missing file of neither side.
  if (dynamic_cast<const EReadError*>(&error) && !e->Detail.Path.empty())
    return Say(TMsg::AdviceReadFailed, {e->Detail.Path});
  return std::string();
}

}  // namespace

std::string WindowAdvice(const std::exception& error,
                         const WindowAdviceFacts& facts) {
  std::string advice = Advice(error, facts);
  auto* own = dynamic_cast<const EUpdateError*>(&error);
  // After NotRestored the archives are not as they were, so the rollback line would contradict the
  // error.
  const bool restored = !own || own->Id != TMsg::NotRestored;
  if (facts.RolledBack && restored)
    advice += (advice.empty() ? "" : "\n") + Say(TMsg::AdviceRolledBack, {});
  return advice;
}

std::string NoUpdateSetAdvice(const SetsNearby& nearby) {
  std::string advice;
  const auto add = [&advice](const std::string& line) {
    advice += (advice.empty() ? "" : "\n") + line;
  };
  if (!nearby.Zip.empty()) add(Say(TMsg::AdviceZipHere, {nearby.Zip}));
  if (!nearby.Folder.empty())
    add(Say(TMsg::AdviceSetInFolder, {nearby.Folder}));
  if (!nearby.ClientRoot) add(Say(TMsg::AdviceNotClientRoot, {}));
  return advice;
}

std::string DriveOf(const std::string& fullPath) {
  // "D:\game" gives "D:", while a network path such as "\\host\share" comes back whole.
  if (fullPath.size() >= 2 && fullPath[1] == ':' &&
      std::isalpha(static_cast<unsigned char>(fullPath[0])))
    return fullPath.substr(0, 2);
  return fullPath;
}

std::string ReadableSize(int64_t bytes) {
  // Rounds up: 1025 bytes are 2 KB, and 0 bytes are shown as 1 KB by the max below.
  const int64_t kb = (bytes + 1023) / 1024;
  if (kb < 1024) return std::to_string(std::max<int64_t>(kb, 1)) + " KB";
  // Tenths of a MB, rounded up in whole numbers: 1500000 bytes give 15, told as "1.5 MB".
  const int64_t tenths = (bytes * 10 + 1048575) / 1048576;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) +
         " MB";
}
