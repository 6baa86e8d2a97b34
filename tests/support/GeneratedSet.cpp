#include "tests/support/GeneratedSet.h"

FileSet GeneratedSet(const SampleOptions& options) {
  MemorySampleSink sink;
  GenerateSample(options, sink);
  auto b = [&](SampleFile f) { return sink.Bytes(f); };
  return FileSet{b(SampleFile::Ainfo),       b(SampleFile::A),
                 b(SampleFile::Ginfo),       b(SampleFile::G),
                 b(SampleFile::Animeinfo),   b(SampleFile::Anime),
                 b(SampleFile::Graphicinfo), b(SampleFile::Graphic)};
}

MergeBufferSizes SmallMergeBuffers() {
  MergeBufferSizes b;
  b.AinfoWindow = 100;
  b.AWindow = 130;
  b.GinfoWindow = 200;
  b.AnimeinfoBuffer = 96;
  b.AnimeBuffer = 200;
  b.GraphicinfoBuffer = 400;
  b.GraphicBuffer = 3000;
  return b;
}
