/*
 * The empty body an ordinary build links, leaving the commit undisturbed.
 */
#include "platform/commit_hook.h"

namespace keyswap {

void while_putting_output_in_place() {}

}  // namespace keyswap
