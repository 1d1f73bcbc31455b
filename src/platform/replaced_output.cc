#include "platform/replaced_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"
#include "fatal/shown_name.h"
#include "i18n/localized.h"
#include "platform/commit_hook.h"
#include "platform/in_place_copy.h"
#include "platform/pending_removal.h"
#include "platform/temp_file.h"

namespace keyswap {

namespace {

constexpr int MAX_LINK_HOPS = 40;
constexpr std::size_t LINK_BUFFER_SIZE = 4096;
constexpr const char* TEMP_PATTERN = ".keyswap-XXXXXX";

// Everything up to and including the last slash: "" for a name in the
// current folder.
std::string folder_prefix(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a chain of symbolic links ends at (which may not exist yet), so
// that the link itself stays a link once the file it names is replaced.
// A chain that cannot be followed gives the last name reached.
std::string final_link_target(const std::string& name) {
  std::string path = name;
  std::string link(LINK_BUFFER_SIZE, '\0');
  for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    const ssize_t got = ::readlink(path.c_str(), link.data(), link.size());
    if (got <= 0 || static_cast<std::size_t>(got) >= link.size()) return path;
    const std::string next(link.data(), static_cast<std::size_t>(got));
    if (next.front() == '/') {
      path = next;
    } else {
      path = folder_prefix(path).append(next);
    }
  }
  return path;
}

// The mask remember_file_mode_mask read, or -1.
std::atomic<int> remembered_mask{-1};

mode_t file_mode_mask() {
  const int remembered = remembered_mask.load();
  if (remembered >= 0) return static_cast<mode_t>(remembered);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

mode_t mode_of_new_file() { return 0666 & ~file_mode_mask(); }

// Opens as an existing output has always been opened: in place.
bool open_in_place(const char* name, ReplacedOutput& output) {
  output.target = name;
  output.file = open_file(name, "wb");
  return output.file != nullptr;
}

// Gives the temporary file the existing output's owner, group and
// permission bits. False when the owner cannot be given (only the superuser
// may give a file away): the output must then be written in place. Another
// group may be out of reach; the file keeps the run's group then.
bool take_over_attributes(int fd, const struct stat& existing) {
  const bool own_file = existing.st_uid == ::geteuid();
  const uid_t owner = own_file ? static_cast<uid_t>(-1) : existing.st_uid;
  // Owner and group go first: changing them may clear set-id bits.
  if (::fchown(fd, owner, existing.st_gid) != 0 && !own_file) return false;
  return ::fchmod(fd, existing.st_mode & 07777) == 0;
}

// Makes a temporary file named `prefix` and a unique ending, to be removed
// if the run ends early; its descriptor, or -1 with errno set.
int make_pending_temp(const std::string& prefix, std::string& temp_name, ReplacedOutput& output) {
  temp_name = prefix + TEMP_PATTERN;
  const EndSignalsHeld held;
  const int fd = make_temp_file(temp_name);
  if (fd >= 0) output.pending_slot = remove_if_run_ends(temp_name);
  return fd;
}

// Removes the output's temporary file now and forgets it.
void remove_temp(ReplacedOutput& output) {
  remove_pending_file(output.pending_slot);
  output.pending_slot = -1;
}

void mark_completed(const ReplacedOutput& output) {
  if (output.completes_run) mark_output_committed();
}

// Makes the temporary file beside `target` with the permissions the output
// keeps (an existing file's) or would get (a new one's). Otherwise false,
// with `why_not` saying why the output cannot be replaced.
bool open_temp_beside(const std::string& target, const struct stat* existing,
                      ReplacedOutput& output, std::string& why_not) {
  std::string temp_name;
  const int fd = make_pending_temp(folder_prefix(target), temp_name, output);
  if (fd < 0) {
    why_not = localized_format("its folder takes no new file (%s)", {system_reason(errno)});
    return false;
  }
  const bool attributes_kept = existing != nullptr ? take_over_attributes(fd, *existing)
                                                   : ::fchmod(fd, mode_of_new_file()) == 0;
  if (attributes_kept) output.file = FilePtr(::fdopen(fd, "wb"));
  if (!output.file) {
    why_not = localized("a new file cannot be given its owner and permissions");
    ::close(fd);
    remove_temp(output);
    return false;
  }
  output.target = target;
  output.temp_name = std::move(temp_name);
  return true;
}

// An existing output whose file must stay the same file (`why` says why it
// cannot be replaced): opened for writing now, so that it is refused before
// any work if it cannot be, but not truncated; the run writes to a
// temporary file elsewhere, copied over it at the commit. Where no
// temporary file can be made, it is written in place as the run goes.
bool open_copied_over(const char* name, const std::string& why, ReplacedOutput& output) {
  output.target = name;
  const int fd = ::open(name, O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  output.destination = FilePtr(::fdopen(fd, "wb"));
  if (!output.destination) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return false;
  }
  output.file = open_temp_elsewhere(output.elsewhere);
  if (output.file) {
    output.in_place_reason = why;
    return true;
  }
  write_diagnostic(name,
                   localized_format("written in place as the run goes, as %s and no temporary "
                                    "file can be made (%s)",
                                    {localized(why), system_reason(errno)}));
  if (::ftruncate(fd, 0) != 0) return false;
  output.file = std::move(output.destination);
  return true;
}

// Notes why the commit failed, as its line on standard error gives it: the
// subject, the system's reason for `error` and what follows it.
void fail_commit(ReplacedOutput& output, std::string subject, int error,
                 std::string_view after = {}) {
  output.failure_subject = std::move(subject);
  output.failure_reason = system_reason(error);
  output.failure_reason += after;
  errno = error;
}

// Copies the finished temporary file elsewhere over the destination, into
// room reserved for it first; false, with the failure noted, when it could
// not be. The run has completed once it is.
bool copy_in_place(ReplacedOutput& output) {
  TempElsewhere& temp = output.elsewhere;
  if (temp.error != 0) {
    fail_commit(output,
                localized_format("cannot write temporary file in %s", {tried_folders(temp)}),
                temp.error);
    return false;
  }
  CopyOutcome outcome = CopyOutcome::copied;
  int error = 0;
  {
    const EndSignalsHeld held;
    while_putting_output_in_place();
    outcome = copy_over(temp.fd, temp.size, ::fileno(output.destination.get()));
    error = errno;
    if (outcome == CopyOutcome::copied && std::fclose(output.destination.release()) != 0) {
      outcome = CopyOutcome::damaged;
      error = errno;
    }
    if (outcome == CopyOutcome::copied) mark_completed(output);
  }
  const std::string named = quoted_name(output.name);
  if (outcome == CopyOutcome::left_as_it_was) {
    fail_commit(output,
                localized_format("cannot replace %s %s in place", {localized(output.role), named}),
                error, localized("; left as it was"));
    return false;
  }
  if (outcome == CopyOutcome::damaged) {
    // Its old bytes are gone: the new ones stay where they are, named.
    forget_pending_file(temp.pending_slot);
    temp.pending_slot = -1;
    fail_commit(
        output, localized_format("%s %s is damaged", {localized(output.role), named}), error,
        localized_format("; the whole translation is kept in %s", {quoted_name(temp.name)}));
    ::close(temp.fd);
    temp.fd = -1;
    return false;
  }
  output.file.reset();
  remove_temp_elsewhere(temp);
  write_diagnostic(output.name, localized_format("written in place, as %s",
                                                 {localized(output.in_place_reason)}));
  return true;
}

// Puts the flushed temporary file in place; false, with the failure noted,
// when it could not be. The run has completed once it is.
bool put_in_place(ReplacedOutput& output) {
  if (output.destination) return copy_in_place(output);
  if (std::fclose(output.file.release()) != 0) return false;
  const EndSignalsHeld held;
  while_putting_output_in_place();
  if (::rename(output.temp_name.c_str(), output.target.c_str()) != 0) return false;
  forget_pending_file(output.pending_slot);
  output.pending_slot = -1;
  mark_completed(output);
  return true;
}

bool has_temp(const ReplacedOutput& output) {
  return !output.temp_name.empty() || output.elsewhere.fd >= 0;
}

// Removes whichever temporary file the output has.
void remove_temps(ReplacedOutput& output) {
  output.file.reset();
  remove_temp(output);
  remove_temp_elsewhere(output.elsewhere);
}

}  // namespace

ReplacedOutput::~ReplacedOutput() {
  if (committed || !has_temp(*this)) return;
  remove_temps(*this);
}

void remember_file_mode_mask() { remembered_mask.store(static_cast<int>(file_mode_mask())); }

bool open_replaced_output(const char* name, ReplacedOutput& output) {
  // A write past the file-size limit is a failed write like any other, not
  // a signal that ends the run before it can clean up.
  std::signal(SIGXFSZ, SIG_IGN);
  install_end_cleanup();
  output.name = name;
  // An empty name names no file; the folder would take the temporary file
  // and then refuse the rename, after all the work.
  if (*name == '\0') {
    errno = ENOENT;
    return false;
  }
  struct stat status {};
  const bool exists = ::stat(name, &status) == 0;
  // A device or FIFO has no folder to be replaced in.
  if (exists && !S_ISREG(status.st_mode)) return open_in_place(name, output);
  if (!exists && errno != ENOENT) return open_in_place(name, output);
  // A file with several names would lose all but one of them.
  if (exists && status.st_nlink > 1) {
    return open_copied_over(name, to_localize("it has more than one hard link"), output);
  }
  const std::string target = final_link_target(name);
  // One of another owner is replaced only where the replacement can be
  // given to that owner (by the superuser).
  const bool can_give_away = ::geteuid() == 0;
  if (exists && status.st_uid != ::geteuid() && !can_give_away) {
    return open_copied_over(name, to_localize("it belongs to another user"), output);
  }
  // Only a file the run could write in place may be replaced.
  if (exists && ::access(target.c_str(), W_OK) != 0) return open_in_place(name, output);
  std::string why_not;
  if (open_temp_beside(target, exists ? &status : nullptr, output, why_not)) return true;
  if (!exists) return open_in_place(name, output);
  return open_copied_over(name, why_not, output);
}

bool commit_output(ReplacedOutput& output) {
  output.committed = true;
  const std::string write_failure = file_failure("write", output.role, output.name);
  if (!has_temp(output)) {
    errno = 0;
    if (close_file(output.file)) {
      mark_completed(output);
      return true;
    }
    fail_commit(output, write_failure, errno != 0 ? errno : EIO);
    return false;
  }
  errno = 0;
  if (std::fflush(output.file.get()) == 0 && std::ferror(output.file.get()) == 0) {
    errno = 0;
    if (put_in_place(output)) return true;
    if (output.failure_subject.empty())
      fail_commit(output, write_failure, errno != 0 ? errno : EIO);
  } else {
    fail_commit(output, write_failure, errno != 0 ? errno : EIO);
  }
  const int error = errno;
  remove_temps(output);
  errno = error;
  return false;
}

std::optional<RunFailure> commit_output_failure(ReplacedOutput& output) {
  if (commit_output(output)) return std::nullopt;
  return RunFailure{.text = std::string(FILE_WRITE_ERROR),
                    .subject = output.failure_subject,
                    .reason = output.failure_reason,
                    .lines = FailureLines::subject_and_reason};
}

}  // namespace keyswap
