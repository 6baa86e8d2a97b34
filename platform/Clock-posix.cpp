#include <ctime>

#include "platform/Clock.h"

int64_t SecondsSinceEpoch() { return int64_t(std::time(nullptr)); }
