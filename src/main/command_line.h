// The command's entry point: loads the catalogue, writes the banner and
// chooses the run from the arguments.
#pragma once

namespace keyswap {

inline constexpr const char* CATALOGUE_NAME = "Keyswap.ri";
inline constexpr const char* LOAD_FAILURE_TEXT = "\nError Loading Resource Image. ZOPRAX.RI";
inline constexpr const char* USAGE_TEXT = "\nKEYSWAP <in file> <out file> <from dict> <to dict>";
inline constexpr const char* VERSION_TEXT = "keyswap " KEYSWAP_VERSION "\n";

// Runs one invocation and returns its exit status: 0 for a completed run,
// for the usage line, --help and --version, 1 for every failure. Failures
// deep inside a run end the process themselves, with status 1.
int run_command_line(int argc, char** argv);

}  // namespace keyswap
