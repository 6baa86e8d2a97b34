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
