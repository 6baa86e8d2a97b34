#include "tools/SampleSet.h"

#include <stdexcept>
#include <string>

#include "tools/ArchiveGenerator.h"

namespace {

// A real client reuses some graphics too; its share needs no option.
const double kClientRepeatFraction = 0.125;
const int64_t kMaxCount = 0x7FFFFFFF;

void Require(bool ok, const char* message) {
  if (!ok) throw std::invalid_argument(message);
}

bool IsShare(double p, double max = 1.0) { return p >= 0 && p <= max; }

// Forwards to the real sink and counts bytes per file.
class CountingSink : public SampleSink {
 public:
  CountingSink(SampleSink& inner, SampleStats& stats)
      : inner_(inner), stats_(stats) {}
  void Write(ArchiveFile file, const void* data, size_t n) override {
    inner_.Write(file, data, n);
    stats_.Bytes[file.Index()] += n;
  }

 private:
  SampleSink& inner_;
  SampleStats& stats_;
};

ArchiveProfile ShapeOf(const SampleOptions& o) {
  ArchiveProfile p;
  p.MinActions = o.MinActions;
  p.MaxActions = o.MaxActions;
  p.MinFrames = o.MinFrames;
  p.MaxFrames = o.MaxFrames;
  p.MinGraphicBytes = o.MinGraphicBytes;
  p.MaxGraphicBytes = o.MaxGraphicBytes;
  return p;
}

// A consistent client: graphic records numbered by position, frames naming
// existing graphics, no edge cases.
ArchiveProfile ClientProfile(const SampleOptions& o) {
  ArchiveProfile p = ShapeOf(o);
  p.Side = TSide::Client;
  p.GraphicTarget = o.ClientGraphics;
  p.Repeat = SampleRandom::Threshold(kClientRepeatFraction);
  return p;
}

ArchiveProfile UpdateProfile(const SampleOptions& o) {
  ArchiveProfile p = ShapeOf(o);
  p.FarRepeat = o.FarRepeat;
  p.Side = TSide::Update;
  p.FrameTarget = o.Frames;
  p.Repeat = SampleRandom::Threshold(o.RepeatFraction);
  p.EmptyAction = SampleRandom::Threshold(o.EmptyActionFraction);
  p.EmptyAnimation = SampleRandom::Threshold(o.EmptyAnimationFraction);
  p.ActionCountNoise = SampleRandom::Threshold(o.ActionCountNoiseFraction);
  p.GraphicNumberNoise = SampleRandom::Threshold(o.GraphicNumberNoiseFraction);
  p.ZeroLength = SampleRandom::Threshold(o.ZeroLengthFraction);
  return p;
}

}  // namespace

void ValidateSampleOptions(const SampleOptions& o) {
  Require(o.Frames >= 0 && o.Frames <= kMaxCount,
          "frames must be 0 to 2147483647");
  Require(o.ClientGraphics >= 0 && o.ClientGraphics <= kMaxCount,
          "client graphics must be 0 to 2147483647");
  Require(IsShare(o.RepeatFraction), "repeat share must be 0 to 1");
  Require(o.MinGraphicBytes >= 0 && o.MinGraphicBytes <= o.MaxGraphicBytes,
          "graphic sizes need 0 <= min <= max");
  Require(o.MinActions >= 1 && o.MinActions <= o.MaxActions &&
              o.MaxActions <= 0xFFFF,
          "actions per animation need 1 <= min <= max <= 65535");
  Require(o.MinFrames >= 1 && o.MinFrames <= o.MaxFrames,
          "frames per action need 1 <= min <= max");
  // Below 1, so that every animation can still make progress.
  Require(IsShare(o.EmptyActionFraction, 0.9) &&
              IsShare(o.EmptyAnimationFraction, 0.9),
          "empty action and animation shares must be 0 to 0.9");
  Require(IsShare(o.ActionCountNoiseFraction) &&
              IsShare(o.GraphicNumberNoiseFraction) &&
              IsShare(o.ZeroLengthFraction),
          "noise and zero-length shares must be 0 to 1");
  Require(o.AinfoRemainder >= 0 && o.AinfoRemainder <= 11,
          "Ainfo remainder must be 0 to 11 bytes");
}

SampleStats GenerateSample(const SampleOptions& options, SampleSink& sink) {
  ValidateSampleOptions(options);
  SampleStats stats;
  CountingSink counting(sink, stats);
  // Separate streams: the client's bytes do not depend on the frame count,
  // repeat share or edge cases of the update set, so benchmark runs of
  // different sizes merge into the same client.
  SampleRandom seeds(options.Seed);
  SampleRandom clientRandom(seeds.Next());
  SampleRandom updateRandom(seeds.Next());

  stats.Client =
      WriteArchiveSet(ClientProfile(options), clientRandom, counting);
  stats.Update =
      WriteArchiveSet(UpdateProfile(options), updateRandom, counting);
  if (options.AinfoRemainder > 0) {
    uint8_t stray[11];
    updateRandom.Fill(stray, sizeof stray);
    counting.Write({TSide::Update, TArchive::Animeinfo}, stray,
                   size_t(options.AinfoRemainder));
  }
  return stats;
}
