// keyswap-catalogue's commands, dispatched from its command line: compiles
// message sources into catalogues, decodes catalogues back into sources, and
// checks a catalogue for the messages keyswap prints.
#pragma once

namespace keyswap {

// Runs keyswap-catalogue with its command line; returns the exit status: 0
// on success, 1 when `check` finds messages missing, 2 for a usage error or
// a file that cannot be used.
int run_keyswap_catalogue(int argc, char** argv);

}  // namespace keyswap
