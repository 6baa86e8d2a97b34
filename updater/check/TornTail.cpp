/*
 * Measures how far each client index runs past its last whole record and, only where it does,
 * judges that record. Path is left empty for the caller to fill in.
 */
#include "updater/check/TornTail.h"

#include "updater/archive/RecordChecks.h"
#include "updater/archive/Records.h"
#include "updater/archive/UpdateReader.h"

namespace {

TornTail TailOf(TStream& index, int recordSize) {
  TornTail t;
  t.Size = index.Size();
  // For 12-byte records, a size of 100 gives 100 - 100 % 12 = 96, so 4 bytes are extra.
  t.Whole = t.Size - t.Size % recordSize;
  // Stands unless the index is torn and has a whole record to judge.
  t.Sound = true;
  return t;
}

}  // namespace

ClientTails FindTornTails(const ClientArchives& archives) {
  TStream& animeinfo = *archives[TArchive::Animeinfo];
  TStream& graphicinfo = *archives[TArchive::Graphicinfo];
  ClientTails tails{TailOf(animeinfo, AnimeInfoRecord::Size),
                    TailOf(graphicinfo, GraphicInfoRecord::Size)};
  // Counts whole records only, so a frame that names the torn graphic makes its animation unsound.
  const int64_t graphics = tails.Graphicinfo.Whole / GraphicInfoRecord::Size;
  if (tails.Graphicinfo.Torn() && graphics > 0) {
    UpdateReader reader(graphicinfo, GraphicInfoRecord::Size);
    const int64_t last = graphics - 1;
    tails.Graphicinfo.Sound = GraphicRecordSound(
        reader.Fetch(last * GraphicInfoRecord::Size, GraphicInfoRecord::Size),
        last, archives[TArchive::Graphic]->Size());
  }
  const int64_t animations = tails.Animeinfo.Whole / AnimeInfoRecord::Size;
  if (tails.Animeinfo.Torn() && animations > 0) {
    UpdateReader reader(animeinfo, AnimeInfoRecord::Size);
    UpdateReader data(*archives[TArchive::Anime], 4096);
    tails.Animeinfo.Sound = AnimationRecordSound(
        reader.Fetch((animations - 1) * AnimeInfoRecord::Size,
                     AnimeInfoRecord::Size),
        data, graphics);
  }
  return tails;
}
