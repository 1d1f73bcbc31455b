// The open-file limit as the batch lives with it: no more jobs than have
// the descriptors they need, and a descriptor that cannot be had for a
// moment waited for rather than failing the file.
#pragma once

#include <cerrno>
#include <string>

namespace keyswap {

// Descriptors one job holds at once: its input, its output and the output's
// folder.
inline constexpr unsigned DESCRIPTORS_PER_JOB = 3;

// Descriptors the batch holds besides its jobs: the standard streams, the
// output folder, the report and one to spare.
inline constexpr unsigned DESCRIPTORS_BESIDES_JOBS = 5;

// The most jobs the open-file limit `limit` leaves room for; at least one.
unsigned jobs_within_file_limit(unsigned long long limit);

// The process's open-file limit (the soft one), or 0 where it has none.
unsigned long long open_file_limit();

// The note told when the jobs were cut to fit: "5 jobs, as the open-file
// limit is 20".
std::string jobs_cut_note(unsigned jobs, unsigned long long limit);

// Whether a failure with `errno_value` is the process or the system out of
// descriptors: one that passes once another job closes a file.
inline bool out_of_descriptors(int errno_value) {
  return errno_value == EMFILE || errno_value == ENFILE;
}

// Waits a little before the `attempt`-th retry of an open that found no
// descriptor free (from 0: 1 ms, doubling to 50 ms). False once the waits
// add up to about ten seconds: no job has let one go, so none will.
bool wait_for_descriptor(unsigned attempt);

// Calls `open` (which returns a descriptor, or -1 with errno set) until it
// gives one or fails for another reason than the descriptors running out.
template <typename Open>
int retrying_open(Open open) {
  for (unsigned attempt = 0;; ++attempt) {
    const int fd = open();
    if (fd >= 0 || !out_of_descriptors(errno)) return fd;
    const int error = errno;
    if (!wait_for_descriptor(attempt)) {
      errno = error;
      return -1;
    }
  }
}

}  // namespace keyswap
