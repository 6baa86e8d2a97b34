// Every buffer a pass reads or appends through, and their sizes.
#pragma once

#include <cstddef>
#include <cstdint>

// Sizes in bytes of the pass's read-ahead windows and append buffers. Each
// is at least 64 and at most its size here, the default. Larger index
// buffers mean fewer drains, and each drain flushes the archives below it
// to the device. Tests shrink them so that small sets refill and drain
// every one of them many times.
struct MergeBufferSizes {
  size_t AinfoWindow = 64 * 1024;
  size_t AWindow = 256 * 1024;
  size_t GinfoWindow = 64 * 1024;
  // Large enough for the animation index of any realistic update set
  // (87,381 records), so that its records reach the disk in one write at the
  // very end: a pass killed before then leaves no new animation behind.
  size_t AnimeinfoBuffer = 1024 * 1024;
  size_t AnimeBuffer = 512 * 1024;
  size_t GraphicinfoBuffer = 1536 * 1024;
  // How much of the transfer buffer the graphic bytes may fill.
  size_t GraphicBuffer = 900000;
};

// The buffers of one pass. All of them are static, as the transfer buffer
// that carries the graphic bytes is: a pass allocates none, so it cannot run
// out of memory halfway, and a page costs memory only once a pass has
// touched it, so a small update set stays small. One pass at a time.
struct PassBuffers {
  struct Span {
    uint8_t* Data;
    size_t Size;
  };

  // Each buffer of its size in `sizes`, kept between 64 and the default;
  // the graphic bytes go through `transfer`.
  PassBuffers(const MergeBufferSizes& sizes, uint8_t* transfer,
              size_t transferSize);

  Span AinfoWindow, AWindow, GinfoWindow;
  Span Animeinfo, Anime, Graphicinfo, Graphic;
  // The graphic bytes' second buffer, of the same size, for appends that
  // go on while the next bytes are read (touched only then); none (null)
  // where the system's files take no writes from a second thread.
  Span GraphicSpare{nullptr, 0};
};
