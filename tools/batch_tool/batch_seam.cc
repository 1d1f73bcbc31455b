#include "batch_tool/batch_seam.h"

namespace keyswap {

void before_replacing_input(const std::string& /*input*/) {}

}  // namespace keyswap
