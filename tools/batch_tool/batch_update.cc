/*
 * Decides from modification times whether an output can be kept: read_update_rule takes the later
 * time of the two dictionaries once, and output_up_to_date compares each output with that and with
 * its input.
 */
#include "batch_tool/batch_update.h"

#include <sys/stat.h>

namespace keyswap {

namespace {

bool later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

bool modified(const std::string& name, timespec& time) {
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) return false;
  time = status.st_mtim;
  return true;
}

}  // namespace

bool read_update_rule(const std::string& from, const std::string& to, UpdateRule& rule) {
  timespec from_time{};
  timespec to_time{};
  if (!modified(from, from_time) || !modified(to, to_time)) return false;
  rule.on = true;
  rule.newest_dictionary = later(from_time, to_time) ? from_time : to_time;
  return true;
}

bool output_up_to_date(const UpdateRule& rule, const std::string& input,
                       const std::string& output) {
  timespec input_time{};
  timespec output_time{};
  // Both comparisons are strict: an output with the same time as its input or the newest
  // dictionary is not up to date.
  return rule.on && modified(output, output_time) && modified(input, input_time) &&
         later(output_time, input_time) && later(output_time, rule.newest_dictionary);
}

}  // namespace keyswap
