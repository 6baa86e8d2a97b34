#include "bench/FloorCopy.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

const size_t kBlock = 1 << 20;
const size_t kPage = 4096;

// Reads all of source; appends `bytes` bytes to target. Where the merge
// appends more than the update file holds (repeated graphics), the last
// block read is appended again.
void CopyOne(TFileSystem& fs, const std::string& source,
             const std::string& target, int64_t bytes, bool durable,
             uint8_t* block) {
  auto in = fs.OpenFile(source, fmOpenRead);
  auto out = fs.OpenFile(target, fmOpenReadWrite);
  int64_t toRead = in->Size();
  out->SetPosition(out->Size());
  while (toRead > 0 || bytes > 0) {
    if (toRead > 0) {
      const size_t n = size_t(std::min<int64_t>(toRead, kBlock));
      in->ReadBuffer(block, n);
      toRead -= int64_t(n);
    }
    if (bytes > 0) {
      const size_t n = size_t(std::min<int64_t>(bytes, kBlock));
      out->WriteBuffer(block, n);
      bytes -= int64_t(n);
    }
  }
  if (durable) out->Flush();
}

}  // namespace

void FloorCopy(TFileSystem& fs, const UpdatePaths& paths,
               const MergeTotals& appended, bool durable) {
  // Page-aligned, as a copy program's buffer is: where the block starts
  // within 64 bytes changes how fast some processors copy out of the
  // system's cache (up to five times on the development machine), and the
  // floor is the plain copy at its best.
  std::vector<uint8_t> storage(kBlock + kPage);
  const uintptr_t at = reinterpret_cast<uintptr_t>(storage.data());
  uint8_t* block = storage.data() + (kPage - at % kPage) % kPage;
  for (TArchive k : kArchives)
    CopyOne(fs, paths.Update[k], paths.Client[k], appended.Appended[k], durable,
            block);
}
