// Runs a command several times, its standard output and error thrown away,
// and prints the least CPU time (user + system, in milliseconds) and the
// least peak resident memory (KiB) any run took, read from the kernel's
// accounting of the child: finer than /usr/bin/time's hundredths, and the
// same for every command measured.
//
//   keyswap_bench_rusage RUNS COMMAND [ARGUMENT...]
//
// Exits with status 1, printing nothing on standard output, when a run fails
// or ends with a status other than 0.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

double milliseconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

// One run of argv[0]; false if it could not start or did not exit with 0.
bool run_once(char** argv, double& cpu_ms, long& peak_kib) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    ::execvp(argv[0], argv);
    std::_Exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return false;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  cpu_ms = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
  peak_kib = usage.ru_maxrss;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: keyswap_bench_rusage RUNS COMMAND [ARGUMENT...]\n", stderr);
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  double best_cpu_ms = 0;
  long best_peak_kib = 0;
  for (int run = 0; run < runs; ++run) {
    double cpu_ms = 0;
    long peak_kib = 0;
    if (!run_once(argv + 2, cpu_ms, peak_kib)) {
      std::fprintf(stderr, "keyswap_bench_rusage: %s failed\n", argv[2]);
      return 1;
    }
    best_cpu_ms = run == 0 ? cpu_ms : std::min(best_cpu_ms, cpu_ms);
    best_peak_kib = run == 0 ? peak_kib : std::min(best_peak_kib, peak_kib);
  }
  std::printf("%.2f %ld\n", best_cpu_ms, best_peak_kib);
  return 0;
}
