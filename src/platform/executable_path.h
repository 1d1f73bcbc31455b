// Where the running program's file is, for finding the data installed
// alongside it.
#pragma once

#include <string>

namespace keyswap {

// The absolute path of the running executable with every symbolic link
// resolved, as the system reports it through /proc/self/exe; empty when
// the system does not say (no /proc, or the file is gone).
std::string executable_path();

}  // namespace keyswap
