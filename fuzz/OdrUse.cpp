// The transfer buffer's size is bound by reference (std::min) in the pass;
// GCC folds it, clang at this optimisation level needs the definition.
#include "updater/Updater.h"

const size_t Updater::TransferBufferSize;
