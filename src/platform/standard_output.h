// The end of standard output: the messages of a run count as written only
// once they have reached their file.
#pragma once

namespace keyswap {

// Flushes and closes standard output. Returns false, with errno set, when
// any message written to it, or the flush, or the close failed.
bool close_standard_output();

}  // namespace keyswap
