// An update set whose one graphic is larger than the transfer buffer, so
// that its bytes go through the buffer in pieces; three frames show it.
#pragma once

#include "tests/support/Fixture.h"
#include "updater/Updater.h"

inline FileSet LargeGraphicSet() {
  const int32_t graphicBytes = 1200000;
  static_assert(graphicBytes > int32_t(Updater::TransferBufferSize));
  FileSet s = ClientOf(0, 3, 1, 2);
  s.Ainfo = Cat({Anim(0, 1, 1), Anim(0, 1, 2)});
  s.A = Cat({Header(3, 2), Frame(0, 3), Frame(0, 4), Frame(0, 5)});
  s.Ginfo = GraphicInfo(0, 0, graphicBytes, 5);
  s.G = Pattern(graphicBytes, 6);
  return s;
}
