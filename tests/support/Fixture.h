// Small builders for hand-made update sets and client archives.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/MemoryFileSystem.h"
#include "updater/archive/Paths.h"

inline void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = uint8_t(v >> (8 * k));
}

// n bytes of a recognisable pattern, different for each seed.
inline Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed * 31 + i * 7 + (i >> 8));
  return b;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes Slice(const Bytes& b, size_t from, size_t n) {
  return Bytes(b.begin() + from, b.begin() + from + n);
}

// An AnimeInfoRecord; actionWord is bytes 8-11 (ActionCount in the low half).
inline Bytes Anim(uint32_t dataAddress, uint32_t actionWord, uint8_t seed) {
  Bytes b = Pattern(12, seed);
  Put32(b, 4, dataAddress);
  Put32(b, 8, actionWord);
  return b;
}

inline Bytes Header(int32_t frameCount, uint8_t seed) {
  Bytes b = Pattern(20, seed);
  Put32(b, 8, uint32_t(frameCount));
  return b;
}

inline Bytes Frame(uint32_t graphicNumber, uint8_t seed) {
  Bytes b = Pattern(10, seed);
  Put32(b, 0, graphicNumber);
  return b;
}

inline Bytes GraphicInfo(uint32_t ownNumber, uint32_t address, int32_t length,
                         uint8_t seed) {
  Bytes b = Pattern(40, seed);
  Put32(b, 0, ownNumber);
  Put32(b, 4, address);
  Put32(b, 8, uint32_t(length));
  return b;
}

// The eight files of a working folder.
struct FileSet {
  Bytes Ainfo, A, Ginfo, G, Animeinfo, Anime, Graphicinfo, Graphic;

  // One of the eight (the fields above are in ArchiveFile's order).
  Bytes& Of(ArchiveFile file) {
    static constexpr Bytes FileSet::*kFields[kArchiveFileCount] = {
        &FileSet::Ainfo,       &FileSet::A,         &FileSet::Ginfo,
        &FileSet::G,           &FileSet::Animeinfo, &FileSet::Anime,
        &FileSet::Graphicinfo, &FileSet::Graphic};
    return this->*kFields[file.Index()];
  }
  const Bytes& Of(ArchiveFile file) const {
    return const_cast<FileSet*>(this)->Of(file);
  }

  void PutInto(MemoryFileSystem& fs, const UpdatePaths& p) const {
    for (ArchiveFile f : kArchiveFiles) fs.Put(p.Of(f), Of(f));
  }
};

// The eight files as they are now; a missing one (a deleted update file) is
// empty.
inline FileSet Snapshot(MemoryFileSystem& fs, const UpdatePaths& p) {
  FileSet s;
  for (ArchiveFile f : kArchiveFiles)
    if (fs.Has(p.Of(f))) s.Of(f) = fs.Get(p.Of(f));
  return s;
}

// The four files of one side are the same in a and b.
inline bool SameSide(const FileSet& a, const FileSet& b, TSide side) {
  for (TArchive k : kArchives)
    if (a.Of({side, k}) != b.Of({side, k})) return false;
  return true;
}
inline bool SameUpdateSet(const FileSet& a, const FileSet& b) {
  return SameSide(a, b, TSide::Update);
}
inline bool SameClient(const FileSet& a, const FileSet& b) {
  return SameSide(a, b, TSide::Client);
}

// A client whose graphic index holds `graphics` consistent records.
inline FileSet ClientOf(size_t animeinfo, size_t anime, uint32_t graphics,
                        size_t graphic) {
  FileSet s;
  s.Animeinfo = Pattern(animeinfo, 201);
  s.Anime = Pattern(anime, 202);
  for (uint32_t n = 0; n < graphics; ++n)
    s.Graphicinfo = Cat({s.Graphicinfo, GraphicInfo(n, 0, 0, uint8_t(n))});
  s.Graphic = Pattern(graphic, 203);
  return s;
}
