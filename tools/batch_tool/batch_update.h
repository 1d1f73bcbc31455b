// -u: a file whose output is newer than the input and both dictionaries is
// passed over as up to date, as make passes over a target; a batch stopped
// halfway and run again does only what was left.
#pragma once

#include <ctime>
#include <string>

namespace keyswap {

struct UpdateRule {
  bool on = false;
  timespec newest_dictionary{};  // the later of the two dictionaries' times
};

// The rule with the dictionaries' modification times. False, with errno
// set, when one cannot be read.
bool read_update_rule(const std::string& from, const std::string& to, UpdateRule& rule);

// Whether `output` exists and was modified after `input` and after both
// dictionaries. A file whose time cannot be read is never up to date.
bool output_up_to_date(const UpdateRule& rule, const std::string& input, const std::string& output);

}  // namespace keyswap
