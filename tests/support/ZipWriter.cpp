/*
 * Packs each entry and appends its local header and data to one buffer while its directory record
 * gathers in a second, which is joined on after the last entry, followed by the end record. Sizes
 * and CRC are worked out once per entry, so both records agree except where a fault is asked for.
 */
#include "tests/support/ZipWriter.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace {

void Put16(Bytes& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
// Low half first, so 0x04034b50 comes out as the bytes 50 4b 03 04.
void Put32(Bytes& out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

Bytes RawDeflate(const Bytes& data) {
  z_stream z;
  std::memset(&z, 0, sizeof z);
  // Negative window bits give a bare deflate stream, without the zlib header and checksum that a
  // zip entry must not have.
  if (deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  // Room for the worst case lets a single Z_FINISH call complete the stream.
  Bytes out(deflateBound(&z, uLong(data.size())));
  z.next_in = const_cast<Bytes::value_type*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  const int status = deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

}  // namespace

Bytes MakeZip(const std::vector<ZipSpecEntry>& entries, const ZipSpecEnd& end) {
  Bytes zip, directory;
  for (const ZipSpecEntry& e : entries) {
    Bytes packed = e.Deflate ? RawDeflate(e.Data) : e.Data;
    // Joined before the packed size is taken, so every record counts these bytes.
    packed.insert(packed.end(), e.Trailing.begin(), e.Trailing.end());
    const uint32_t crc =
        uint32_t(crc32(0, e.Data.data(), uInt(e.Data.size()))) ^ e.CrcXor;
    // Summed signed, so 10 bytes with a delta of -3 are stated as 7.
    const uint32_t size = uint32_t(int64_t(e.Data.size()) + e.SizeDelta);
    const uint16_t flags = uint16_t((e.Descriptor ? 8 : 0) | e.ExtraFlags);
    const uint16_t method = e.Deflate ? 8 : 0;
    // Taken before the local header is appended: the directory must point at its first byte.
    const uint32_t offset = uint32_t(zip.size());
    Put32(zip, 0x04034b50);
    Put16(zip, 20);
    Put16(zip, flags ^ e.LocalFlagsXor);
    Put16(zip, method);
    Put16(zip, 0);     // time
    Put16(zip, 0x21);  // 1980-01-01
    Put32(zip, e.Descriptor ? 0 : crc);
    Put32(zip, e.Descriptor ? 0 : uint32_t(packed.size()));
    Put32(zip, e.Descriptor ? 0 : uint32_t(size + e.LocalSizeDelta));
    Put16(zip, uint32_t(e.Name.size()));
    Put16(zip, 0);
    zip.insert(zip.end(), e.Name.begin(), e.Name.end());
    zip.insert(zip.end(), packed.begin(), packed.end());
    if (e.Descriptor) {
      Put32(zip, 0x08074b50);
      Put32(zip, crc);
      Put32(zip, uint32_t(packed.size()));
      Put32(zip, uint32_t(size + e.LocalSizeDelta));
    }
    Put32(directory, 0x02014b50);
    Put16(directory, 20);
    Put16(directory, 20);
    Put16(directory, flags);
    Put16(directory, method);
    Put16(directory, 0);
    Put16(directory, 0x21);
    Put32(directory, crc);
    Put32(directory, uint32_t(packed.size()));
    Put32(directory, size);
    Put16(directory, uint32_t(e.Name.size()));
    Put16(directory, 0);  // extra
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, offset);
    directory.insert(directory.end(), e.Name.begin(), e.Name.end());
  }
  const uint32_t start = uint32_t(zip.size());
  zip.insert(zip.end(), directory.begin(), directory.end());
  Put32(zip, 0x06054b50);
  Put16(zip, end.Disk);
  Put16(zip, end.Disk);
  Put16(zip, uint32_t(entries.size()));
  Put16(zip, uint32_t(entries.size()));
  // Only the stated size shifts; the directory's bytes and start stay true.
  Put32(zip, uint32_t(int64_t(directory.size()) + end.DirectorySizeDelta));
  Put32(zip, start);
  Put16(zip, 0);
  return zip;
}
