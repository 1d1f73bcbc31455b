// keyswap-batch's run, from its command line to its summary.
#pragma once

namespace keyswap {

// Runs keyswap-batch with its command line; returns the exit status.
int run_keyswap_batch(int argc, char** argv);

}  // namespace keyswap
