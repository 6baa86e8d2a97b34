#include "updater/sets/ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/Exceptions.h"
#include "updater/messages/UpdateErrors.h"

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kDescriptorSignature = 0x08074b50;
constexpr size_t kEndSize = 22;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
constexpr uint16_t kEncrypted = 1;
constexpr uint16_t kHasDescriptor = 8;
constexpr uint16_t kUtf8Name = 0x800;
constexpr size_t kChunk = 64 * 1024;

// Put together byte by byte, so neither the machine's byte order nor alignment matters: 34 12
// gives 0x1234.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  // Each byte is widened before its shift; as a plain int, a high byte of 0x80 or more shifted by
  // 24 would reach the sign bit.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
         uint32_t(p[3]) << 24;
}

[[noreturn]] void Refuse(TMsg id, std::vector<TErrorValue> values) {
  throw EUpdateError(id, std::move(values));
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// The lead byte gives the length, and each byte after it must begin with the bits 10. So c3 a9
// passes as one character of two bytes, while c3 at the very end fails because k + n passes the
// size.
bool ValidUtf8(const std::string& s) {
  for (size_t k = 0; k < s.size();) {
    const uint8_t c = uint8_t(s[k]);
    const size_t n = c < 0x80         ? 1
                     : (c >> 5) == 6  ? 2
                     : (c >> 4) == 14 ? 3
                     : (c >> 3) == 30 ? 4
                                      : 0;
    if (n == 0 || k + n > s.size()) return false;
    for (size_t j = 1; j < n; ++j)
      if ((uint8_t(s[k + j]) >> 6) != 2) return false;
    k += n;
  }
  return true;
}

// One way a system takes a name's bytes for characters: each byte one, or
// as a double-byte code page (GBK, Big5) does, where a lead byte and the
// trail byte after it are one character, so that a trail byte 0x5C is no
// backslash. A lead byte before a byte that is no trail byte stands alone.
// (Taking that byte with it instead only ever hides a separator, or finds
// a backslash that GBK already finds.)
struct TReading {
  bool (*Trail)(uint8_t);  // null: each byte a character
  bool Backslash;          // a backslash separates, as on Windows
};

// Lead bytes 0x81-0xFE in both code pages (936, 950).
bool Lead(uint8_t b) { return b >= 0x81 && b != 0xff; }
bool GbkTrail(uint8_t b) { return b >= 0x40 && b != 0x7f && b != 0xff; }
bool Big5Trail(uint8_t b) {
  return (b >= 0x40 && b <= 0x7e) || (b >= 0xa1 && b != 0xff);
}

// True when no part of the name, read so, is "..", and it neither starts
// with a separator nor holds a backslash that separates (Windows takes
// \x for the root of the drive, and a\..\x goes up).
bool SafeAs(const std::string& name, const TReading& r) {
  std::string part;
  for (size_t k = 0; k < name.size();) {
    const uint8_t b = uint8_t(name[k]);
    size_t n = 1;
    if (r.Trail && Lead(b) && k + 1 < name.size() &&
        r.Trail(uint8_t(name[k + 1])))
      n = 2;
    if (n == 1 && (b == '/' || (r.Backslash && b == '\\'))) {
      if (k == 0 || b == '\\' || part == "..") return false;
      part.clear();
    } else {
      part.append(name, k, n);
    }
    k += n;
  }
  return part != "..";
}

}  // namespace

bool SafeEntryName(const std::string& name, bool utf8) {
  if (name.empty() ||
      name.find_first_of(std::string("\0:", 2)) != std::string::npos)
    return false;
  // As bytes, '/' alone separating (a POSIX system); as UTF-8, flagged or
  // not (past ASCII its bytes are never '/', '\' or '.'); unflagged, as
  // the code pages of Chinese Windows.
  static const TReading kBytes{nullptr, false};
  static const TReading kUtf8{nullptr, true};
  static const TReading kChinese[] = {{GbkTrail, true}, {Big5Trail, true}};
  if (!SafeAs(name, kBytes)) return false;
  if ((utf8 || ValidUtf8(name)) && !SafeAs(name, kUtf8)) return false;
  if (!utf8)
    for (const TReading& r : kChinese)
      if (!SafeAs(name, r)) return false;
  return true;
}

std::string ShownEntryName(const std::string& name) {
  const bool utf8 = ValidUtf8(name);
  std::string shown;
  for (char c : name) {
    const uint8_t b = uint8_t(c);
    // UTF-8 is judged for the whole name, so a single bad byte has every byte past ASCII written
    // as hex; a lone e9 shows as \xe9.
    if (b < 0x20 || b == 0x7f || (b >= 0x80 && !utf8)) {
      static const char kHex[] = "0123456789abcdef";
      shown += "\\x";
      shown += kHex[b >> 4];
      shown += kHex[b & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

ZipArchive::ZipArchive(TFileSystem& fileSystem, const std::string& path)
    : Path_(path), File_(fileSystem.OpenFile(path, fmOpenReadShared)) {
  // Size_ must be set before ReadDirectory, since ReadAt checks each range against it.
  Size_ = uint64_t(File_->Size());
  ReadDirectory();
}

void ZipArchive::ReadAt(uint64_t offset, void* buffer, size_t count, TMsg fault,
                        const std::string& entry) {
  // The count is held against what is left after offset, because offset + count could wrap; the
  // first test keeps the subtraction from going below zero.
  if (offset > Size_ || count > Size_ - offset)
    Refuse(fault, {Path_, ShownEntryName(entry)});
  File_->SetPosition(int64_t(offset));
  File_->ReadBuffer(buffer, count);
}

void ZipArchive::ReadDirectory() {
  // The end record lies in the last 22 bytes plus a comment of up to
  // 65535; the last signature whose record fits is the one.
  const size_t tailSize = size_t(std::min<uint64_t>(Size_, kEndSize + 65535));
  if (tailSize < kEndSize) Refuse(TMsg::ZipNotAZip, {Path_});
  std::vector<uint8_t> tail(tailSize);
  ReadAt(Size_ - tailSize, tail.data(), tailSize, TMsg::ZipNotAZip);
  size_t at = tailSize - kEndSize + 1;
  const uint8_t* end = nullptr;
  while (at-- > 0)
    if (U32(&tail[at]) == kEndSignature &&
        at + kEndSize + U16(&tail[at + 20]) <= tailSize) {
      end = &tail[at];
      break;
    }
  if (!end) Refuse(TMsg::ZipNotAZip, {Path_});
  const uint64_t endOffset = Size_ - tailSize + at;
  const uint16_t entries = U16(end + 10);
  const uint32_t directorySize = U32(end + 12);
  const uint32_t directoryOffset = U32(end + 16);
  if ((at >= 20 && U32(&tail[at - 20]) == kZip64LocatorSignature) ||
      entries == 0xffff || directorySize == 0xffffffff ||
      directoryOffset == 0xffffffff)
    Refuse(TMsg::ZipZip64, {Path_});
  if (U16(end + 4) != 0 || U16(end + 6) != 0 || U16(end + 8) != entries)
    Refuse(TMsg::ZipSpanned, {Path_});
  if (uint64_t(directoryOffset) + directorySize > endOffset)
    Refuse(TMsg::ZipDirectoryDamaged, {Path_});
  DirectoryStart_ = directoryOffset;

  std::vector<uint8_t> directory(directorySize);
  ReadAt(directoryOffset, directory.data(), directory.size(),
         TMsg::ZipDirectoryDamaged);
  size_t p = 0;
  for (uint16_t k = 0; k < entries; ++k) {
    if (directory.size() - p < kCentralSize ||
        U32(&directory[p]) != kCentralSignature)
      Refuse(TMsg::ZipDirectoryDamaged, {Path_});
    const uint8_t* r = &directory[p];
    const size_t nameSize = U16(r + 28);
    const size_t more = nameSize + U16(r + 30) + U16(r + 32);
    if (directory.size() - p - kCentralSize < more)
      Refuse(TMsg::ZipDirectoryDamaged, {Path_});
    ZipEntry e;
    e.Flags = U16(r + 8);
    e.Method = U16(r + 10);
    e.Crc = U32(r + 16);
    e.PackedSize = U32(r + 20);
    e.Size = U32(r + 24);
    e.LocalHeader = U32(r + 42);
    e.Name.assign(reinterpret_cast<const char*>(r + kCentralSize), nameSize);
    if (e.PackedSize == 0xffffffff || e.Size == 0xffffffff ||
        e.LocalHeader == 0xffffffff)
      Refuse(TMsg::ZipZip64, {Path_});
    // A name that reaches outside is refused before anything is unpacked,
    // whichever entry it is.
    if (!SafeEntryName(e.Name, e.Flags & kUtf8Name))
      Refuse(TMsg::ZipUnsafeName, {Path_, ShownEntryName(e.Name)});
    Entries_.push_back(std::move(e));
    p += kCentralSize + more;
  }
}

void ZipArchive::Extract(const ZipEntry& entry, TStream* out) {
  const std::string name = ShownEntryName(entry.Name);
  if (entry.Flags & kEncrypted) Refuse(TMsg::ZipEncrypted, {Path_, name});
  if (entry.Method != 0 && entry.Method != 8)
    Refuse(TMsg::ZipMethod, {Path_, name, entry.Method});
  const uint64_t start = DataStart(entry);
  if (entry.Method == 0 && entry.PackedSize != entry.Size)
    Refuse(TMsg::ZipEntrySize, {Path_, name, entry.PackedSize, entry.Size});
  uint64_t produced = 0;
  uint32_t crc = uint32_t(crc32(0L, Z_NULL, 0));
  const TUnpacked emit = [&](const uint8_t* bytes, size_t n) {
    produced += n;
    // Never more than recorded: a zip cannot fill the disk by lying.
    if (produced > entry.Size)
      Refuse(TMsg::ZipEntrySize, {Path_, name, produced, entry.Size});
    crc = uint32_t(crc32(crc, bytes, uInt(n)));
    if (out && n) out->WriteBuffer(bytes, n);
  };
  if (entry.Method == 0)
    CopyStored(entry, start, emit);
  else
    Inflate(entry, start, emit);
  if (produced != entry.Size)
    Refuse(TMsg::ZipEntrySize, {Path_, name, produced, entry.Size});
  if (crc != entry.Crc) Refuse(TMsg::ZipEntryCrc, {Path_, name});
  if (entry.Flags & kHasDescriptor) CheckDescriptor(entry, start);
}

uint64_t ZipArchive::DataStart(const ZipEntry& entry) {
  const std::string name = ShownEntryName(entry.Name);
  uint8_t local[kLocalSize];
  ReadAt(entry.LocalHeader, local, kLocalSize, TMsg::ZipEntryPastEnd,
         entry.Name);
  const size_t nameSize = U16(local + 26);
  const bool descriptor = entry.Flags & kHasDescriptor;
  std::string localName(nameSize, '\0');
  if (nameSize)
    ReadAt(entry.LocalHeader + kLocalSize, &localName[0], nameSize,
           TMsg::ZipEntryPastEnd, entry.Name);
  // With a data descriptor the local header may leave the CRC and sizes
  // zero; the descriptor after the data then carries them.
  // Of the flags, those that change how the entry is read must agree (the
  // rest, a name's encoding say, some archivers set in one place only).
  const uint16_t kReadFlags = kEncrypted | kHasDescriptor;
  if (U32(local) != kLocalSignature ||
      (U16(local + 6) & kReadFlags) != (entry.Flags & kReadFlags) ||
      U16(local + 8) != entry.Method || localName != entry.Name ||
      (!descriptor &&
       (U32(local + 14) != entry.Crc || U32(local + 18) != entry.PackedSize ||
        U32(local + 22) != entry.Size)))
    Refuse(TMsg::ZipHeaderMismatch, {Path_, name});
  // Uses the local header's own extra field length, which may differ from the directory's. With a
  // name of 9 bytes and no extra field, the data begins 39 bytes after the header.
  const uint64_t start =
      entry.LocalHeader + kLocalSize + nameSize + U16(local + 28);
  // The data must end before the directory: with DirectoryStart_ 1000 and start 900, 100 packed
  // bytes pass and 101 do not.
  if (start > DirectoryStart_ || entry.PackedSize > DirectoryStart_ - start)
    Refuse(TMsg::ZipEntryPastEnd, {Path_, name});
  return start;
}

void ZipArchive::CopyStored(const ZipEntry& entry, uint64_t start,
                            const TUnpacked& emit) {
  std::vector<uint8_t> in(kChunk);
  // An empty entry never enters the loop; Extract then compares a count of 0 and the starting CRC.
  for (uint64_t read = 0; read < entry.PackedSize;) {
    const size_t n =
        size_t(std::min<uint64_t>(kChunk, entry.PackedSize - read));
    ReadAt(start + read, in.data(), n, TMsg::ZipEntryPastEnd, entry.Name);
    read += n;
    emit(in.data(), n);
  }
}

void ZipArchive::Inflate(const ZipEntry& entry, uint64_t start,
                         const TUnpacked& emit) {
  const std::string name = ShownEntryName(entry.Name);
  std::vector<uint8_t> in(kChunk), unpacked(kChunk);
  z_stream z;
  std::memset(&z, 0, sizeof z);
  // Negative window bits tell zlib to expect raw deflate data, without its own header and
  // checksum, as zip entries hold it; the CRC is left to Extract.
  if (inflateInit2(&z, -15) != Z_OK) throw std::bad_alloc();
  // Frees zlib's state on every way out, including a throw from ReadAt, Refuse or emit.
  struct Ender {
    z_stream* Z;
    ~Ender() { inflateEnd(Z); }
  } ender{&z};
  uint64_t read = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (z.avail_in == 0) {
      if (read == entry.PackedSize)
        Refuse(TMsg::ZipEntryCorrupt, {Path_, name});
      const size_t n =
          size_t(std::min<uint64_t>(kChunk, entry.PackedSize - read));
      ReadAt(start + read, in.data(), n, TMsg::ZipEntryPastEnd, entry.Name);
      read += n;
      z.next_in = in.data();
      z.avail_in = uInt(n);
    }
    // The whole output buffer is offered anew each round, as one chunk of input can fill it many
    // times. What was written is the size less avail_out: 65536 - 65000 gives 536 bytes.
    z.next_out = unpacked.data();
    z.avail_out = uInt(unpacked.size());
    status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END)
      Refuse(TMsg::ZipEntryCorrupt, {Path_, name});
    emit(unpacked.data(), unpacked.size() - z.avail_out);
  }
  // The stream ends exactly where the directory says the entry does.
  if (z.avail_in != 0 || read != entry.PackedSize)
    Refuse(TMsg::ZipEntryCorrupt, {Path_, name});
}

void ZipArchive::CheckDescriptor(const ZipEntry& entry, uint64_t start) {
  uint8_t d[16];
  const uint64_t at = start + entry.PackedSize;
  // Only 12 bytes are asked for at first, because the signature is optional and the shorter form
  // may have no 16 to read. With the signature the three fields begin at byte 4, else at byte 0.
  ReadAt(at, d, 12, TMsg::ZipEntryPastEnd, entry.Name);
  const uint8_t* fields = d;
  if (U32(d) == kDescriptorSignature) {
    ReadAt(at, d, 16, TMsg::ZipEntryPastEnd, entry.Name);
    fields = d + 4;
  }
  if (U32(fields) != entry.Crc || U32(fields + 4) != entry.PackedSize ||
      U32(fields + 8) != entry.Size)
    Refuse(TMsg::ZipHeaderMismatch, {Path_, ShownEntryName(entry.Name)});
}

PerArchive<const ZipEntry*> FindUpdateSet(const ZipArchive& zip) {
  // Each of the set's names, where it lies: the root ("") or a folder, at
  // any depth.
  struct Found {
    std::string Folder;
    const ZipEntry* Entry;
  };
  PerArchive<std::vector<Found>> found;
  for (const ZipEntry& e : zip.Entries()) {
    const size_t slash = e.Name.rfind('/');
    const std::string file =
        slash == std::string::npos ? e.Name : e.Name.substr(slash + 1);
    const std::string folder =
        slash == std::string::npos ? std::string() : e.Name.substr(0, slash);
    for (TArchive k : kArchives)
      if (Lower(file) == Lower(ArchiveFileName(k, TSide::Update)))
        found[k].push_back({Lower(folder), &e});
  }
  const std::vector<Found>& index = found[TArchive::Animeinfo];
  if (index.empty()) Refuse(TMsg::SetNotFound, {zip.Path()});
  if (index.size() > 1)
    Refuse(TMsg::SetTwice, {zip.Path(), ShownEntryName(index[0].Entry->Name),
                            ShownEntryName(index[1].Entry->Name)});
  PerArchive<const ZipEntry*> set;
  for (TArchive k : kArchives) {
    const ZipEntry* first = nullptr;
    for (const Found& f : found[k]) {
      if (f.Folder != index[0].Folder) continue;
      if (first)
        Refuse(TMsg::SetTwice, {zip.Path(), ShownEntryName(first->Name),
                                ShownEntryName(f.Entry->Name)});
      first = f.Entry;
    }
    if (!first)
      Refuse(TMsg::SetIncomplete,
             {zip.Path(), ShownEntryName(index[0].Entry->Name),
              ArchiveFileName(k, TSide::Update)});
    set[k] = first;
  }
  return set;
}
