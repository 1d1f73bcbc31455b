/*
 * Turns the open-file limit into a number of jobs and paces the retries of an open that found no
 * descriptor free, keeping no state: the caller counts the attempts.
 */
#include "batch_tool/batch_descriptors.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace keyswap {

namespace {

constexpr unsigned FIRST_WAIT_MS = 1;
constexpr unsigned LONGEST_WAIT_MS = 50;
constexpr unsigned ALL_WAITS_MS = 10000;

unsigned wait_ms(unsigned attempt) {
  const unsigned doubled = attempt < 16 ? FIRST_WAIT_MS << attempt : LONGEST_WAIT_MS;
  return std::min(doubled, LONGEST_WAIT_MS);
}

}  // namespace

unsigned jobs_within_file_limit(unsigned long long limit) {
  // Keeps the unsigned subtraction below from wrapping. A limit of 20 leaves (20 - 5) / 3 = 5
  // jobs.
  if (limit <= DESCRIPTORS_BESIDES_JOBS + DESCRIPTORS_PER_JOB) return 1;
  const unsigned long long room = (limit - DESCRIPTORS_BESIDES_JOBS) / DESCRIPTORS_PER_JOB;
  return static_cast<unsigned>(std::min<unsigned long long>(room, 1U << 20));
}

unsigned long long open_file_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return limit.rlim_cur;
}

std::string jobs_cut_note(unsigned jobs, unsigned long long limit) {
  return std::to_string(jobs) + (jobs == 1 ? " job" : " jobs") + ", as the open-file limit is " +
         std::to_string(limit);
}

bool wait_for_descriptor(unsigned attempt) {
  unsigned waited = 0;
  // The time spent is worked out from the attempt alone: attempts 0 to 5 wait 63 ms together,
  // later ones 50 ms each, so attempt 205 finds 10013 ms and gives up.
  for (unsigned before = 0; before < attempt; ++before) waited += wait_ms(before);
  if (waited >= ALL_WAITS_MS) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms(attempt)));
  return true;
}

}  // namespace keyswap
