// A zip file, read by our own small reader of its container (the end of
// the central directory, the directory, each entry's local header) with
// zlib's raw inflate for deflated entries: an update set downloaded as a
// zip is unpacked from it. Only what a set needs is read: stored and
// deflated entries of one file below 4 GiB. Zip64, split archives and
// encryption are refused, with a message that says what to do instead.
// Every refusal is an EUpdateError naming the zip (and the entry).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Stream.h"
#include "updater/archive/Archives.h"
#include "updater/messages/Messages.h"

// One file of the zip, as its central directory records it.
struct ZipEntry {
  std::string Name;  // as stored: folders joined by '/'
  uint16_t Flags = 0;
  uint16_t Method = 0;  // 0 stored, 8 deflate
  uint32_t Crc = 0;
  uint64_t PackedSize = 0;
  uint64_t Size = 0;
  uint64_t LocalHeader = 0;  // offset of its local header
};

class ZipArchive {
 public:
  // Opens the zip for reading beside other readers and reads its central
  // directory. Refuses a zip that is not one, is cut short or damaged in
  // its directory, is zip64 or split, or holds any entry whose name would
  // reach outside the folder it is unpacked into (see SafeEntryName).
  ZipArchive(TFileSystem& fileSystem, const std::string& path);

  const std::string& Path() const { return Path_; }
  const std::vector<ZipEntry>& Entries() const { return Entries_; }

  // Unpacks the entry into out (written from its position on; null: only
  // checked), holding its local header against the directory, and the
  // bytes it unpacks to against the recorded size and CRC-32; never more
  // bytes than recorded are written. Refuses encrypted entries and methods
  // other than stored and deflate.
  void Extract(const ZipEntry& entry, TStream* out);

 private:
  // Bytes an entry unpacks to, in order.
  using TUnpacked = std::function<void(const uint8_t* bytes, size_t n)>;

  void ReadDirectory();
  // Where the entry's data begins, its local header held against the
  // directory.
  uint64_t DataStart(const ZipEntry& entry);
  void CopyStored(const ZipEntry& entry, uint64_t start, const TUnpacked& emit);
  void Inflate(const ZipEntry& entry, uint64_t start, const TUnpacked& emit);
  // The data descriptor after the data, held against the directory.
  void CheckDescriptor(const ZipEntry& entry, uint64_t start);
  // Reads count bytes at offset, or refuses with the given message.
  void ReadAt(uint64_t offset, void* buffer, size_t count, TMsg fault,
              const std::string& entry = std::string());

  std::string Path_;
  std::unique_ptr<TStream> File_;
  uint64_t Size_ = 0;
  uint64_t DirectoryStart_ = 0;
  std::vector<ZipEntry> Entries_;
};

// True when a zip entry's name stays inside the folder it would be unpacked
// into, in every way a player's system may read it: not empty, no NUL byte,
// no colon (a drive, or a Windows stream), no leading '/', no ".." part, no
// backslash (a separator on Windows). utf8: the entry's flag that its name
// is UTF-8; without it the name is also read as GBK and as Big5 (code pages
// 936 and 950, as Chinese Windows writes names), where a lead byte and a
// trail byte 0x5C are one character, no backslash.
bool SafeEntryName(const std::string& name, bool utf8);

// The name as a message shows it: control bytes, and every byte past ASCII
// unless the name is valid UTF-8, written as \xNN.
std::string ShownEntryName(const std::string& name);

// The update set's four entries in the zip, by archive: the files named as
// the set's (Ainfo.bin, A.bin, Ginfo.bin, G.bin, in any case, as Windows
// matches names) in one place, the zip's root or a folder at any depth.
// Refuses a zip with no Ainfo.bin (SetNotFound), with two anywhere
// (SetTwice: two sets, or names that differ only in case), or missing one
// of the other three beside it (SetIncomplete).
PerArchive<const ZipEntry*> FindUpdateSet(const ZipArchive& zip);
