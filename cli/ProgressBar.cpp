/*
 * Draws the bar on the error stream, going back over its own line with a carriage return until
 * Done ends it.
 */
#include "cli/ProgressBar.h"

#include <string>

void ProgressBar::Set(int32_t percent) {
  if (!Enabled_ || percent == Last_) return;
  Last_ = percent;
  const int width = 40;
  // Rounds down: 99 fills 39 of the 40 places, 100 all of them.
  int filled = percent * width / 100;
  std::string line = "\r[" + std::string(filled, '#') +
                     std::string(width - filled, '.') + "] " +
                     std::to_string(percent) + "%";
  ConsoleWrite(ConsoleStream::Err, line);
  Drawn_ = true;
}

void ProgressBar::Done() {
  if (Drawn_) ConsoleWrite(ConsoleStream::Err, "\n");
  Drawn_ = false;
}
