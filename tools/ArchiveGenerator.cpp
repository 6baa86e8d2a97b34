#include "tools/ArchiveGenerator.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "updater/archive/Records.h"

namespace {

const uint64_t kAddressLimit = uint64_t(1) << 32;
// Repeats mostly reuse a graphic of the last few animations, as cycles of
// a real animation do; the rest reach anywhere back in the index.
const int64_t kRecentGraphics = 64;

class ArchiveGenerator {
 public:
  ArchiveGenerator(const ArchiveProfile& profile, SampleRandom& random,
                   SampleSink& sink)
      : p_(profile), random_(random), sink_(sink) {}

  SampleSetStats Run() {
    while (!Done()) WriteAnimation();
    return stats_;
  }

 private:
  bool Done() const {
    return p_.FrameTarget >= 0 ? stats_.Frames >= p_.FrameTarget
                               : stats_.Graphics >= p_.GraphicTarget;
  }

  // The record follows its action blocks: each file is still written in
  // order, and the ActionCount is known only once the frame budget is.
  void WriteAnimation() {
    const uint64_t address = animeDataSize_;
    if (address >= kAddressLimit) Overflow(TArchive::Anime);
    int64_t planned = random_.Chance(p_.EmptyAnimation)
                          ? 0
                          : random_.Between(p_.MinActions, p_.MaxActions);
    int64_t actions = 0;
    for (; actions < planned && !Done(); ++actions) WriteAction();

    uint8_t record[AnimeInfoRecord::Size];
    random_.Fill(record, sizeof record);
    PutU32(record + AnimeInfoRecord::DataAddressOffset, uint32_t(address));
    record[AnimeInfoRecord::ActionCountOffset] = uint8_t(actions);
    record[AnimeInfoRecord::ActionCountOffset + 1] = uint8_t(actions >> 8);
    // Bytes 10-11 share the ActionCount's 32-bit word but are not part of
    // the count; noise there must not change it.
    uint8_t* high = record + AnimeInfoRecord::ActionCountOffset + 2;
    if (!random_.Chance(p_.ActionCountNoise)) {
      high[0] = high[1] = 0;
    } else if (high[0] == 0 && high[1] == 0) {
      high[0] = 1;
    }
    sink_.Write({p_.Side, TArchive::Animeinfo}, record, sizeof record);
    ++stats_.Animations;
  }

  void WriteAction() {
    int32_t frameCount;
    if (random_.Chance(p_.EmptyAction)) {
      // Zero, or any negative value: both mean no FrameRecords follow.
      frameCount = random_.Next() & 1
                       ? 0
                       : int32_t(-random_.Between(1, int64_t(1) << 31));
    } else {
      int64_t n = random_.Between(p_.MinFrames, p_.MaxFrames);
      if (p_.FrameTarget >= 0) n = std::min(n, p_.FrameTarget - stats_.Frames);
      frameCount = int32_t(n);
    }
    uint8_t header[ActionHeader::Size];
    random_.Fill(header, sizeof header);
    PutU32(header + ActionHeader::FrameCountOffset, uint32_t(frameCount));
    Emit(TArchive::Anime, header, sizeof header, animeDataSize_);
    for (int32_t i = 0; i < frameCount; ++i) WriteFrame();
    ++stats_.Actions;
  }

  void WriteFrame() {
    const bool budgetLeft =
        p_.FrameTarget >= 0 || stats_.Graphics < p_.GraphicTarget;
    const bool repeat =
        stats_.Graphics > 0 && (!budgetLeft || random_.Chance(p_.Repeat));
    uint32_t number;
    if (repeat) {
      number = PickEarlierGraphic();
      ++stats_.RepeatedFrames;
    } else {
      number = WriteGraphic();
    }
    uint8_t frame[FrameRecord::Size];
    random_.Fill(frame, sizeof frame);
    PutU32(frame + FrameRecord::GraphicNumberOffset, number);
    Emit(TArchive::Anime, frame, sizeof frame, animeDataSize_);
    ++stats_.Frames;
  }

  uint32_t PickEarlierGraphic() {
    const int64_t count = stats_.Graphics;
    if (!p_.FarRepeat && (random_.Next() & 3)) {
      return uint32_t(count - 1 -
                      random_.Between(0, std::min(count, kRecentGraphics) - 1));
    }
    return uint32_t(random_.Between(0, count - 1));
  }

  // Appends the next GraphicInfoRecord and its bytes; the graphic data thus
  // holds the graphics in index order, like a fresh extraction.
  uint32_t WriteGraphic() {
    const uint32_t number = uint32_t(stats_.Graphics);
    const int32_t length =
        random_.Chance(p_.ZeroLength)
            ? 0
            : int32_t(random_.Between(p_.MinGraphicBytes, p_.MaxGraphicBytes));
    if (graphicDataSize_ + uint64_t(length) > kAddressLimit) {
      Overflow(TArchive::Graphic);
    }
    uint8_t record[GraphicInfoRecord::Size];
    random_.Fill(record, sizeof record);
    uint32_t own = number;
    if (random_.Chance(p_.GraphicNumberNoise)) {
      own ^= uint32_t(random_.Between(1, 0xFFFFFFFFll));  // never equal
    }
    PutU32(record + GraphicInfoRecord::GraphicNumberOffset, own);
    // A graphic without bytes often keeps a stale address from wherever it
    // was extracted (any 32-bit value, the random fill): nothing is read
    // from it. Half of them do here.
    const bool staleAddress = length == 0 && (record[12] & 1);
    if (!staleAddress) {
      PutU32(record + GraphicInfoRecord::DataAddressOffset,
             uint32_t(graphicDataSize_));
    }
    PutU32(record + GraphicInfoRecord::DataLengthOffset, uint32_t(length));
    uint64_t unused = 0;
    Emit(TArchive::Graphicinfo, record, sizeof record, unused);
    WriteGraphicBytes(length);
    ++stats_.Graphics;
    return number;
  }

  void WriteGraphicBytes(int32_t length) {
    size_t left = size_t(length);
    while (left > 0) {
      const size_t n = std::min(left, chunk_.size());
      random_.Fill(chunk_.data(), n);
      Emit(TArchive::Graphic, chunk_.data(), n, graphicDataSize_);
      left -= n;
    }
  }

  void Emit(TArchive archive, const uint8_t* data, size_t n, uint64_t& size) {
    sink_.Write({p_.Side, archive}, data, n);
    size += n;
  }

  [[noreturn]] void Overflow(TArchive archive) const {
    throw std::length_error(SampleFileName({p_.Side, archive}) +
                            " would pass 4 GiB, beyond 32-bit addresses");
  }

  const ArchiveProfile& p_;
  SampleRandom& random_;
  SampleSink& sink_;
  SampleSetStats stats_;
  uint64_t animeDataSize_ = 0;
  uint64_t graphicDataSize_ = 0;
  std::vector<uint8_t> chunk_ = std::vector<uint8_t>(64 * 1024);
};

}  // namespace

SampleSetStats WriteArchiveSet(const ArchiveProfile& profile,
                               SampleRandom& random, SampleSink& sink) {
  return ArchiveGenerator(profile, random, sink).Run();
}
