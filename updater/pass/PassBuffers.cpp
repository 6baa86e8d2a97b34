#include "updater/pass/PassBuffers.h"

#include <algorithm>

#include "platform/FileStream.h"

namespace {

constexpr MergeBufferSizes kMost{};
constexpr size_t kLeast = 64;

// The graphic bytes' second buffer, where the system's files can take it.
constexpr size_t kSpare =
    TFileStream::kCanWriteBehind ? kMost.GraphicBuffer : 0;

// The buffers besides the transfer buffer, back to back. Zero-filled by the
// loader, which costs no memory until written.
uint8_t gStorage[kMost.AinfoWindow + kMost.AWindow + kMost.GinfoWindow +
                 kMost.AnimeinfoBuffer + kMost.AnimeBuffer +
                 kMost.GraphicinfoBuffer + kSpare];

}  // namespace

PassBuffers::PassBuffers(const MergeBufferSizes& sizes, uint8_t* transfer,
                         size_t transferSize) {
  uint8_t* next = gStorage;
  auto take = [&next](size_t wanted, size_t most) {
    const Span span{next, std::min(std::max(wanted, kLeast), most)};
    next += most;
    return span;
  };
  AinfoWindow = take(sizes.AinfoWindow, kMost.AinfoWindow);
  AWindow = take(sizes.AWindow, kMost.AWindow);
  GinfoWindow = take(sizes.GinfoWindow, kMost.GinfoWindow);
  Animeinfo = take(sizes.AnimeinfoBuffer, kMost.AnimeinfoBuffer);
  Anime = take(sizes.AnimeBuffer, kMost.AnimeBuffer);
  Graphicinfo = take(sizes.GraphicinfoBuffer, kMost.GraphicinfoBuffer);
  Graphic = {transfer, std::min(std::max(sizes.GraphicBuffer, kLeast),
                                std::min(kMost.GraphicBuffer, transferSize))};
  if (kSpare > 0) GraphicSpare = {next, Graphic.Size};
}
