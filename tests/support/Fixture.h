// Small builders for hand-made update sets and client archives.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/MemoryFileSystem.h"
#include "updater/Paths.h"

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

  void PutInto(MemoryFileSystem& fs, const UpdatePaths& p) const {
    fs.Put(p.Ainfo, Ainfo);
    fs.Put(p.A, A);
    fs.Put(p.Ginfo, Ginfo);
    fs.Put(p.G, G);
    fs.Put(p.Animeinfo, Animeinfo);
    fs.Put(p.Anime, Anime);
    fs.Put(p.Graphicinfo, Graphicinfo);
    fs.Put(p.Graphic, Graphic);
  }
};

// The eight files as they are now; a missing one (a deleted update file) is
// empty.
inline FileSet Snapshot(MemoryFileSystem& fs, const UpdatePaths& p) {
  auto get = [&](const std::string& path) {
    return fs.Has(path) ? fs.Get(path) : Bytes();
  };
  return FileSet{get(p.Ainfo),       get(p.A),         get(p.Ginfo),
                 get(p.G),           get(p.Animeinfo), get(p.Anime),
                 get(p.Graphicinfo), get(p.Graphic)};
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
