#include "updater/Paths.h"

#include "platform/Stream.h"

UpdatePaths::UpdatePaths(const std::string& root) : Root(root) {
  const std::string d(1, kPathDelimiter);
  std::string base = root;
  // Accept a root given with a trailing separator of either kind.
  while (base.size() > 1 && (base.back() == '/' || base.back() == '\\'))
    base.pop_back();
  const std::string top = base + d;
  const std::string client = top + "BIN" + d + "puk3" + d;
  Ainfo = top + "Ainfo.bin";
  A = top + "A.bin";
  Ginfo = top + "Ginfo.bin";
  G = top + "G.bin";
  Animeinfo = client + "Animeinfo_puk3_2.bin";
  Anime = client + "Anime_puk3_2.bin";
  Graphicinfo = client + "Graphicinfo_puk3_1.bin";
  Graphic = client + "Graphic_puk3_1.bin";
}
