// Writing a catalogue message the way every run reports a failure.
#pragma once

#include "catalogue/catalogue.h"

namespace keyswap {

// Writes a line end and then the text of `id` to standard output, with no
// line end after it.
void write_message(MessageId id);

}  // namespace keyswap
