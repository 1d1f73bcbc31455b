#include "platform/replaced_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"
#include "platform/pending_removal.h"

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

mode_t mode_of_new_file() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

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

// Makes the temporary file beside `target` with the permissions the output
// keeps (an existing file's) or would get (a new one's); false when the
// folder takes no new file.
bool open_temp_beside(const std::string& target, const struct stat* existing,
                      ReplacedOutput& output) {
  std::string temp_name = folder_prefix(target) + TEMP_PATTERN;
  int fd = -1;
  {
    const EndSignalsHeld held;
    fd = ::mkstemp(temp_name.data());
    if (fd < 0) return false;
    remove_if_run_ends(temp_name);
  }
  const bool attributes_kept = existing != nullptr ? take_over_attributes(fd, *existing)
                                                   : ::fchmod(fd, mode_of_new_file()) == 0;
  if (attributes_kept) output.file = FilePtr(::fdopen(fd, "wb"));
  if (!output.file) {
    ::close(fd);
    remove_pending_file();
    return false;
  }
  output.target = target;
  output.temp_name = std::move(temp_name);
  return true;
}

}  // namespace

ReplacedOutput::~ReplacedOutput() {
  if (committed || temp_name.empty()) return;
  file.reset();
  remove_pending_file();
}

bool open_replaced_output(const char* name, ReplacedOutput& output) {
  // A write past the file-size limit is a failed write like any other, not
  // a signal that ends the run before it can clean up.
  std::signal(SIGXFSZ, SIG_IGN);
  output.name = name;
  // An empty name names no file; the folder would take the temporary file
  // and then refuse the rename, after all the work.
  if (*name == '\0') {
    errno = ENOENT;
    return false;
  }
  struct stat status {};
  const bool exists = ::stat(name, &status) == 0;
  if (exists && (!S_ISREG(status.st_mode) || status.st_nlink > 1)) {
    // A device or FIFO has no folder to be replaced in, and a file with
    // several names would lose all but one of them.
    return open_in_place(name, output);
  }
  if (!exists && errno != ENOENT) return open_in_place(name, output);
  const std::string target = final_link_target(name);
  // Only a file the run could write in place may be replaced. One of
  // another owner is replaced only where the replacement can be given to
  // that owner (by the superuser); otherwise it is written in place.
  const bool can_give_away = ::geteuid() == 0;
  if (exists &&
      ((status.st_uid != ::geteuid() && !can_give_away) || ::access(target.c_str(), W_OK) != 0)) {
    return open_in_place(name, output);
  }
  if (open_temp_beside(target, exists ? &status : nullptr, output)) return true;
  return open_in_place(name, output);
}

bool commit_output(ReplacedOutput& output) {
  output.committed = true;
  if (output.temp_name.empty()) {
    errno = 0;
    if (close_file(output.file)) return true;
    if (errno == 0) errno = EIO;
    return false;
  }
  errno = 0;
  bool written = std::fflush(output.file.get()) == 0 && std::ferror(output.file.get()) == 0;
  int error = errno;
  if (std::fclose(output.file.release()) != 0) {
    written = false;
    if (error == 0) error = errno;
  }
  if (written) {
    const EndSignalsHeld held;
    if (::rename(output.temp_name.c_str(), output.target.c_str()) == 0) {
      forget_pending_file();
      return true;
    }
    error = errno;
  }
  remove_pending_file();
  errno = error != 0 ? error : EIO;
  return false;
}

void commit_output_or_fail(ReplacedOutput& output) {
  if (!commit_output(output)) {
    fatal_error_about(FILE_WRITE_ERROR, file_failure("write", output.role, output.name),
                      system_reason(errno));
  }
}

}  // namespace keyswap
