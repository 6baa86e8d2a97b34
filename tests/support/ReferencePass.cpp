#include "tests/support/ReferencePass.h"

#include <memory>

#include "platform/Exceptions.h"
#include "updater/messages/UpdateErrors.h"

namespace {

// Every copy goes through one buffer of this size; a larger graphic goes
// through it in pieces.
const int64_t kTransfer = 900000;
uint8_t Buffer[kTransfer];

// Reads exactly n bytes at the stream's position, or raises a read error;
// zero bytes are read from anywhere without fail.
void ReadExact(TStream& s, void* to, int64_t n) {
  if (n < 0) throw EReadError();
  s.ReadBuffer(to, size_t(n));
}

uint32_t ReadU32(TStream& s) {
  uint8_t b[4];
  ReadExact(s, b, 4);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
         uint32_t(b[3]) << 24;
}

// Writes at the stream's position and moves it on.
void WriteU32(TStream& s, uint32_t v) {
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16),
                        uint8_t(v >> 24)};
  s.WriteBuffer(b, 4);
}

void Move(TStream& s, int64_t by) { s.SetPosition(s.Position() + by); }

// A data file's size as a 32-bit address; one that no longer fits is
// refused rather than written wrapped.
uint32_t AddressOf(TStream& data) {
  if (data.Size() > int64_t(UINT32_MAX)) throw EUpdateError("4 GiB");
  return uint32_t(data.Size());
}

}  // namespace

void ReferenceMerge(TFileSystem& fs, const UpdatePaths& paths,
                    std::vector<int32_t>* progress) {
  const int64_t indexSize = fs.FileSizeByName(paths.UpdateIndex());
  auto ainfo = fs.OpenFile(paths.UpdateIndex(), fmOpenRead);
  auto a = fs.OpenFile(paths.Update[TArchive::Anime], fmOpenRead);
  auto ginfo = fs.OpenFile(paths.Update[TArchive::Graphicinfo], fmOpenRead);
  auto g = fs.OpenFile(paths.Update[TArchive::Graphic], fmOpenRead);
  auto animeinfo =
      fs.OpenFile(paths.Client[TArchive::Animeinfo], fmOpenReadWrite);
  auto anime = fs.OpenFile(paths.Client[TArchive::Anime], fmOpenReadWrite);
  auto graphicinfo =
      fs.OpenFile(paths.Client[TArchive::Graphicinfo], fmOpenReadWrite);
  auto graphic = fs.OpenFile(paths.Client[TArchive::Graphic], fmOpenReadWrite);
  // Appended records are numbered by the index's size: it must hold whole
  // records only.
  if (animeinfo->Size() % 12 != 0 || graphicinfo->Size() % 40 != 0)
    throw EUpdateError("misaligned index");

  TStream* out[] = {animeinfo.get(), anime.get(), graphicinfo.get(),
                    graphic.get()};
  int64_t start[4];
  for (int k = 0; k < 4; ++k) start[k] = out[k]->Size();
  try {
    // Each client archive's position at its end: every write appends, or
    // rewrites the leading bytes of the record just appended.
    for (TStream* s : out) s->SetPosition(s->Size());
    const int64_t count = indexSize / 12;
    for (int64_t i = 0; i < count; ++i) {
      // The animation record: its address and action count, then the whole
      // record appended with the address rewritten to where its action
      // blocks will begin.
      ainfo->SetPosition(12 * i + 4);
      const uint32_t dataAddress = ReadU32(*ainfo);
      const uint32_t actionCount = ReadU32(*ainfo) & 0xFFFF;
      ainfo->SetPosition(12 * i);
      ReadExact(*ainfo, Buffer, 12);
      animeinfo->WriteBuffer(Buffer, 12);
      const uint32_t newAnimationAddress = AddressOf(*anime);
      Move(*animeinfo, -8);
      WriteU32(*animeinfo, newAnimationAddress);
      Move(*animeinfo, 4);

      a->SetPosition(dataAddress);
      for (uint32_t k = 0; k < actionCount; ++k) {
        // The action header, appended whole; its frames follow it.
        const int64_t p = a->Position();
        a->SetPosition(p + 8);
        const int32_t frameCount = int32_t(ReadU32(*a));
        a->SetPosition(p);
        ReadExact(*a, Buffer, 20);
        anime->WriteBuffer(Buffer, 20);
        for (int32_t f = 0; f < frameCount; ++f) {
          // The frame, appended with the graphic's new number.
          const int64_t q = a->Position();
          const uint32_t number = ReadU32(*a);
          a->SetPosition(q);
          ReadExact(*a, Buffer, 10);
          anime->WriteBuffer(Buffer, 10);
          Move(*anime, -10);
          WriteU32(*anime, uint32_t(graphicinfo->Size() / 40));
          Move(*anime, 6);

          // The graphic record, appended with its new number and address.
          ginfo->SetPosition(40 * int64_t(number) + 4);
          const uint32_t graphicAddress = ReadU32(*ginfo);
          const int32_t length = int32_t(ReadU32(*ginfo));
          ginfo->SetPosition(40 * int64_t(number));
          ReadExact(*ginfo, Buffer, 40);
          graphicinfo->WriteBuffer(Buffer, 40);
          Move(*graphicinfo, -40);
          WriteU32(*graphicinfo, uint32_t(graphicinfo->Size() / 40 - 1));
          WriteU32(*graphicinfo, AddressOf(*graphic));
          Move(*graphicinfo, 32);

          // The graphic's bytes, copied whole.
          if (length < 0) throw EReadError();
          g->SetPosition(graphicAddress);
          for (int64_t left = length; left > 0;) {
            const int64_t piece = left < kTransfer ? left : kTransfer;
            ReadExact(*g, Buffer, piece);
            graphic->WriteBuffer(Buffer, size_t(piece));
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

namespace {

struct Reader {
  explicit Reader(TStream& s) : S(s), Size(s.Size()) {}
  // The four bytes at pos, or false when they are not all in the file.
  bool U32At(int64_t pos, uint32_t& v) {
    if (pos < 0 || pos + 4 > Size) return false;
    S.SetPosition(pos);
    v = ReadU32(S);
    return true;
  }
  TStream& S;
  int64_t Size;
};

// The graphic record at `n` carries its own number and, unless it has no
// bytes, addresses bytes that are all in the data file.
bool GraphicSound(Reader& index, int64_t n, int64_t dataSize) {
  uint32_t number, address, length;
  if (!index.U32At(40 * n, number) || !index.U32At(40 * n + 4, address) ||
      !index.U32At(40 * n + 8, length))
    return false;
  if (number != uint64_t(n) || int32_t(length) < 0) return false;
  return length == 0 || int64_t(address) + length <= dataSize;
}

// The animation record at `n`: its action blocks lie in the data file and
// every frame names one of the `graphics` records.
bool AnimationSound(Reader& index, int64_t n, Reader& data, int64_t graphics) {
  uint32_t address, word;
  if (!index.U32At(12 * n + 4, address) || !index.U32At(12 * n + 8, word))
    return false;
  int64_t p = address;
  for (uint32_t k = 0; k < (word & 0xFFFF); ++k) {
    uint32_t frames;
    if (!data.U32At(p + 8, frames) || p + 20 > data.Size) return false;
    p += 20;
    for (int32_t f = 0; f < int32_t(frames); ++f, p += 10) {
      uint32_t number;
      if (!data.U32At(p, number) || p + 10 > data.Size ||
          number >= uint64_t(graphics))
        return false;
    }
  }
  return true;
}

}  // namespace

int ReferenceRepair(TFileSystem& fs, const UpdatePaths& paths) {
  auto animeinfo =
      fs.OpenFile(paths.Client[TArchive::Animeinfo], fmOpenReadWrite);
  auto anime = fs.OpenFile(paths.Client[TArchive::Anime], fmOpenRead);
  auto graphicinfo =
      fs.OpenFile(paths.Client[TArchive::Graphicinfo], fmOpenReadWrite);
  auto graphic = fs.OpenFile(paths.Client[TArchive::Graphic], fmOpenRead);
  Reader animations(*animeinfo), data(*anime), graphics(*graphicinfo);
  const int64_t graphicCount = graphics.Size / 40;
  const int64_t animationCount = animations.Size / 12;
  const bool graphicsTorn = graphics.Size % 40 != 0;
  const bool animationsTorn = animations.Size % 12 != 0;
  const bool graphicsSound =
      graphicCount == 0 ||
      GraphicSound(graphics, graphicCount - 1, graphic->Size());
  const bool animationsSound =
      animationCount == 0 ||
      AnimationSound(animations, animationCount - 1, data, graphicCount);
  // A damaged index stops the merge before anything is touched.
  if ((graphicsTorn && !graphicsSound) || (animationsTorn && !animationsSound))
    return 0;
  if (graphicsTorn) graphicinfo->Truncate(graphicCount * 40);
  if (animationsTorn) animeinfo->Truncate(animationCount * 12);
  const int cut = int(graphicsTorn) + int(animationsTorn);
  return cut;
}
