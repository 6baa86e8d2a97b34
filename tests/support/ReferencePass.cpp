#include "tests/support/ReferencePass.h"

#include <cstring>
#include <memory>

#include "platform/Exceptions.h"
#include "updater/UpdateErrors.h"

namespace {

uint8_t Buffer[900000];

uint32_t ReadU32(TStream& s) {
  uint8_t b[4];
  s.ReadBuffer(b, 4);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
         uint32_t(b[3]) << 24;
}

void WriteU32(TStream& s, uint32_t v) {
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16),
                  uint8_t(v >> 24)};
  s.WriteBuffer(b, 4);
}

// Reads n bytes at pos; the record must lie wholly inside the file.
void ReadAt(TStream& s, int64_t pos, size_t n) {
  if (pos < 0 || pos + int64_t(n) > s.Size()) throw EReadError();
  s.SetPosition(pos);
  s.ReadBuffer(Buffer, n);
}

uint32_t Address(TStream& s) {
  if (s.Size() > int64_t(UINT32_MAX)) throw EUpdateError("4 GiB");
  return uint32_t(s.Size());
}

void Append(TStream& out, size_t n) {
  out.SetPosition(out.Size());
  out.WriteBuffer(Buffer, n);
}

}  // namespace

void ReferenceMerge(TFileSystem& fs, const UpdatePaths& paths,
                    std::vector<int32_t>* progress) {
  const int64_t indexSize = fs.FileSizeByName(paths.Ainfo);
  auto ainfo = fs.OpenFile(paths.Ainfo, fmOpenRead);
  auto a = fs.OpenFile(paths.A, fmOpenRead);
  auto ginfo = fs.OpenFile(paths.Ginfo, fmOpenRead);
  auto g = fs.OpenFile(paths.G, fmOpenRead);
  auto animeinfo = fs.OpenFile(paths.Animeinfo, fmOpenReadWrite);
  auto anime = fs.OpenFile(paths.Anime, fmOpenReadWrite);
  auto graphicinfo = fs.OpenFile(paths.Graphicinfo, fmOpenReadWrite);
  auto graphic = fs.OpenFile(paths.Graphic, fmOpenReadWrite);
  if (animeinfo->Size() % 12 != 0 || graphicinfo->Size() % 40 != 0)
    throw EUpdateError("misaligned index");

  TStream* out[] = {animeinfo.get(), anime.get(), graphicinfo.get(),
                    graphic.get()};
  int64_t start[4];
  for (int k = 0; k < 4; ++k) start[k] = out[k]->Size();
  try {
    const int64_t count = indexSize / 12;
    for (int64_t i = 0; i < count; ++i) {
      ReadAt(*ainfo, 12 * i + 4, 8);
      ainfo->SetPosition(12 * i + 4);
      const uint32_t dataAddress = ReadU32(*ainfo);
      const uint32_t actionCount = ReadU32(*ainfo) & 0xFFFF;
      ReadAt(*ainfo, 12 * i, 12);
      Append(*animeinfo, 12);
      const uint32_t newAnimationAddress = Address(*anime);
      animeinfo->SetPosition(animeinfo->Position() - 8);
      WriteU32(*animeinfo, newAnimationAddress);
      animeinfo->SetPosition(animeinfo->Position() + 4);

      a->SetPosition(dataAddress);
      for (uint32_t k = 0; k < actionCount; ++k) {
        const int64_t p = a->Position();
        ReadAt(*a, p + 8, 4);
        a->SetPosition(p + 8);
        const int32_t frameCount = int32_t(ReadU32(*a));
        ReadAt(*a, p, 20);
        Append(*anime, 20);
        a->SetPosition(p + 20);
        for (int32_t f = 0; f < frameCount; ++f) {
          const int64_t q = a->Position();
          ReadAt(*a, q, 4);
          a->SetPosition(q);
          const int64_t number = ReadU32(*a);
          ReadAt(*a, q, 10);
          a->SetPosition(q + 10);
          Append(*anime, 10);
          anime->SetPosition(anime->Position() - 10);
          WriteU32(*anime, uint32_t(graphicinfo->Size() / 40));
          anime->SetPosition(anime->Position() + 6);

          ReadAt(*ginfo, 40 * number + 4, 8);
          ginfo->SetPosition(40 * number + 4);
          const int64_t graphicAddress = ReadU32(*ginfo);
          const int32_t length = int32_t(ReadU32(*ginfo));
          ReadAt(*ginfo, 40 * number, 40);
          Append(*graphicinfo, 40);
          graphicinfo->SetPosition(graphicinfo->Position() - 40);
          WriteU32(*graphicinfo, uint32_t(graphicinfo->Size() / 40 - 1));
          WriteU32(*graphicinfo, Address(*graphic));
          graphicinfo->SetPosition(graphicinfo->Position() + 32);

          if (length < 0) throw EReadError();
          int64_t from = graphicAddress, left = length;
          if (from + left > g->Size()) throw EReadError();
          while (left > 0) {
            size_t piece = size_t(left < 900000 ? left : 900000);
            ReadAt(*g, from, piece);
            Append(*graphic, piece);
            from += piece;
            left -= piece;
          }
        }
      }
      if (progress) progress->push_back(int32_t((i + 1) * 100 / count));
    }
  } catch (...) {
    for (int k = 0; k < 4; ++k) out[k]->Truncate(start[k]);
    throw;
  }
}
