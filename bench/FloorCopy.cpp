#include "bench/FloorCopy.h"

#include <algorithm>
#include <vector>

namespace {

const size_t kBlock = 1 << 20;

// Reads all of source; appends `bytes` bytes to target. Where the merge
// appends more than the update file holds (repeated graphics), the last
// block read is appended again.
void CopyOne(TFileSystem& fs, const std::string& source,
             const std::string& target, int64_t bytes, bool durable,
             std::vector<uint8_t>& block) {
  auto in = fs.OpenFile(source, fmOpenRead);
  auto out = fs.OpenFile(target, fmOpenReadWrite);
  int64_t toRead = in->Size();
  out->SetPosition(out->Size());
  while (toRead > 0 || bytes > 0) {
    if (toRead > 0) {
      const size_t n = size_t(std::min<int64_t>(toRead, kBlock));
      in->ReadBuffer(block.data(), n);
      toRead -= int64_t(n);
    }
    if (bytes > 0) {
      const size_t n = size_t(std::min<int64_t>(bytes, kBlock));
      out->WriteBuffer(block.data(), n);
      bytes -= int64_t(n);
    }
  }
  if (durable) out->Flush();
}

}  // namespace

void FloorCopy(TFileSystem& fs, const UpdatePaths& paths,
               const MergeTotals& appended, bool durable) {
  std::vector<uint8_t> block(kBlock);
  for (TArchive k : kArchives)
    CopyOne(fs, paths.Update[k], paths.Client[k], appended.Appended[k], durable,
            block);
}
