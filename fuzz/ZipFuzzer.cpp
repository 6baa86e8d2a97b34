// The zip reader on any bytes: it unpacks a set or refuses with the tool's
// own error, never reads or writes out of bounds (the sanitizers), never
// writes outside its temporary folder and always removes that folder.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/MemoryFileSystem.h"
#include "updater/messages/UpdateErrors.h"
#include "updater/sets/PreparedSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFileSystem fs;
  fs.Folders.insert("tmp");
  fs.Put("set.zip", Bytes(data, data + size));
  const std::string inside = std::string("tmp") + kPathDelimiter;
  fs.Hook = [&inside](const MemoryFileSystem::TCall& call) -> int64_t {
    if (call.Op == MemoryFileSystem::TOp::Write &&
        call.Path.rfind(inside, 0) != 0)
      std::abort();  // written outside the temporary folder
    return -1;
  };
  try {
    PreparedSet set(fs, {SetSource::TKind::Zip, "set.zip"});
  } catch (const EUpdateError&) {
  } catch (const EReadError&) {
  }
  // Only the zip is left, as it was, and no folder but the temporary one.
  if (fs.Files.size() != 1 || fs.Get("set.zip") != Bytes(data, data + size) ||
      fs.Folders.size() != 1)
    std::abort();
  return 0;
}
