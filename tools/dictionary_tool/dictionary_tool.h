// keyswap-dict's commands, dispatched from its command line.
#pragma once

namespace keyswap {

// Runs keyswap-dict with its command line; returns the exit status.
int run_keyswap_dict(int argc, char** argv);

}  // namespace keyswap
