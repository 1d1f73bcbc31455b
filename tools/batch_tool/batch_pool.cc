#include "batch_tool/batch_pool.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "batch_tool/batch_order.h"
#include "batch_tool/batch_report.h"
#include "fatal/diagnostic.h"
#include "platform/pending_removal.h"

namespace keyswap {

namespace {

using Clock = std::chrono::steady_clock;

// How long the waiting thread sleeps at most between looks, and how often
// the progress line is drawn.
constexpr auto LOOK_EVERY = std::chrono::milliseconds(10);
constexpr auto DRAW_EVERY = std::chrono::milliseconds(250);

// What the workers and the waiting thread share while the batch runs.
struct PoolState {
  const BatchList& list;
  std::vector<FileRun> runs;  // in the order the workers take them
  BatchResults results;
  std::mutex whole_results;                       // guards results.whole
  std::unique_ptr<std::atomic<bool>[]> finished;  // per file: its result is written
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> files_done{0};
  std::atomic<std::uint64_t> bytes_done{0};
  std::atomic<unsigned> workers_running{0};
  std::atomic<bool> stop{false};
};

void work(PoolState& state, const BatchSetting& setting) {
  JobScratch scratch;
  while (!state.stop.load()) {
    const std::size_t next = state.next.fetch_add(1);
    if (next >= state.runs.size()) break;
    const FileRun run = state.runs[next];
    for (std::size_t index = run.begin; index < run.end && !state.stop.load(); ++index) {
      const FileResult result = run_batch_job(setting, batch_file(state.list, index), scratch);
      if (!store_compact_result(state.results, index, result)) {
        const std::lock_guard<std::mutex> lock(state.whole_results);
        store_whole_result(state.results, index, result);
      }
      state.finished[index].store(true, std::memory_order_release);
      state.bytes_done.fetch_add(state.list.files[index].size);
      state.files_done.fetch_add(1);
    }
  }
  state.workers_running.fetch_sub(1);
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Standard error as the waiting thread writes it: the progress line drawn
// over itself, and cleared before any other line.
struct ErrorLines {
  bool progress_shown = false;
  void clear_progress() {
    if (progress_shown) std::fputs("\r\033[K", stderr);
    progress_shown = false;
  }
  void draw(const std::string& text) {
    const std::string line = "\rkeyswap-batch: " + text + "\033[K";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    progress_shown = true;
  }
};

// Writes the lines of the failed files whose turn has come: those after
// which every file is done, or with `all` every one left once the workers
// have ended. Returns the first file not reported yet.
std::size_t report_failures(PoolState& state, std::size_t from, ErrorLines& lines, bool all) {
  while (from < state.list.files.size() &&
         (all || state.finished[from].load(std::memory_order_acquire))) {
    const CompactResult& compact = state.results.compact[from];
    if (static_cast<FileOutcome>(compact.outcome) == FileOutcome::failed) {
      std::unique_lock<std::mutex> lock(state.whole_results, std::defer_lock);
      if (compact.whole) lock.lock();
      const FileResult result = result_at(state.results, from);
      lock.unlock();
      lines.clear_progress();
      write_diagnostic(batch_input_path(state.list, from), result.error);
    }
    ++from;
  }
  return from;
}

}  // namespace

unsigned available_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  // No more jobs than temporary files can be pending at once.
  return static_cast<unsigned>(std::clamp(CPU_COUNT(&set), 1, PENDING_SLOTS));
}

PoolOutcome run_pool(const PoolSetting& setting, const BatchList& list) {
  const std::size_t files = list.files.size();
  const unsigned count =
      static_cast<unsigned>(std::min<std::size_t>(setting.jobs, std::max<std::size_t>(files, 1)));
  PoolState state{list,
                  runs_across_folders(list, count),
                  results_for(files),
                  {},
                  std::make_unique<std::atomic<bool>[]>(files)};
  std::optional<OutputTree> tree;
  if (setting.mode == BatchMode::output_dir) tree.emplace(setting.output_dir);
  const BatchSetting job_setting{
      setting.mode,   setting.text,   setting.rules,           setting.search,
      setting.backup, setting.update, tree ? &*tree : nullptr, &state.stop};
  std::uint64_t bytes_total = 0;
  for (const ListedFile& file : list.files) bytes_total += file.size;
  // Every signal that ends a process is held back before the workers start,
  // so that they inherit the mask and only this thread takes the signals,
  // between files: no handler runs while a job makes its temporary file.
  // A write past the file-size limit is not among them: it is ignored, so
  // that the write fails and only that file with it, and a signal held back
  // would not be.
  sigset_t stopping = end_signal_set();
  sigdelset(&stopping, SIGXFSZ);
  sigset_t previous;
  ::pthread_sigmask(SIG_BLOCK, &stopping, &previous);
  const Clock::time_point start = Clock::now();
  state.workers_running.store(count);
  std::vector<std::thread> workers;
  workers.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    workers.emplace_back(work, std::ref(state), std::cref(job_setting));
  }
  PoolOutcome outcome;
  ErrorLines lines;
  std::size_t reported = 0;
  Clock::time_point drawn = start;
  if (setting.show_progress) lines.draw(progress_text(0, files, 0, bytes_total, 0));
  while (state.workers_running.load() > 0) {
    const timespec look{0, std::chrono::nanoseconds(LOOK_EVERY).count()};
    const int taken = ::sigtimedwait(&stopping, nullptr, &look);
    if (taken > 0 && outcome.stop_signal == 0) {
      outcome.stop_signal = taken;
      state.stop.store(true);
    }
    reported = report_failures(state, reported, lines, false);
    if (setting.show_progress && Clock::now() - drawn >= DRAW_EVERY) {
      drawn = Clock::now();
      lines.draw(progress_text(state.files_done.load(), files, state.bytes_done.load(), bytes_total,
                               seconds_since(start)));
    }
  }
  for (std::thread& worker : workers) worker.join();
  report_failures(state, reported, lines, true);
  lines.clear_progress();
  outcome.seconds = seconds_since(start);
  // A stop signal that arrived as the last file ended is still a stop.
  if (outcome.stop_signal == 0) {
    const timespec none{0, 0};
    const int taken = ::sigtimedwait(&stopping, nullptr, &none);
    if (taken > 0) outcome.stop_signal = taken;
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  outcome.results = std::move(state.results);
  return outcome;
}

}  // namespace keyswap
