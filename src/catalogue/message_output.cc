/*
 * Joins catalogue lookup to console output.
 */
#include "catalogue/message_output.h"

#include "console/console.h"

namespace keyswap {

void write_message(MessageId id) {
  write_stdout("\n");
  // For an absent id, only the line end appears.
  write_stdout(message_text(id));
}

}  // namespace keyswap
