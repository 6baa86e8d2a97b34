// A percentage bar on a terminal, redrawn in place when the value changes.
#pragma once

#include <cstdint>

#include "platform/Console.h"

class ProgressBar {
 public:
  explicit ProgressBar(bool enabled) : Enabled_(enabled) {}
  ~ProgressBar() { Done(); }
  void Set(int32_t percent);
  // Ends the bar's line, if one was drawn.
  void Done();

 private:
  bool Enabled_;
  bool Drawn_ = false;
  int32_t Last_ = -1;
};
