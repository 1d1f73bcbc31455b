// A point in the commit of a completed output that a test build can reach.
#pragma once

namespace keyswap {

// Called while a completed output is put in place (renamed over the old
// one, or copied over it), with every ending signal held back. Does
// nothing. It lives in a file of its own so that a test build of the
// command can replace it at link time, to send a signal at exactly that
// moment.
void while_putting_output_in_place();

}  // namespace keyswap
