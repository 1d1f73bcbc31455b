// A point in a job that a test build of keyswap-batch can reach.
#pragma once

#include <string>

namespace keyswap {

// Called under -i once an input's translation is complete, just before the
// batch checks that the input is still the file it read and puts the
// translation in place. Does nothing. It lives in a file of its own so that
// a test build can replace it at link time, to change the input at exactly
// that moment.
void before_replacing_input(const std::string& input);

}  // namespace keyswap
