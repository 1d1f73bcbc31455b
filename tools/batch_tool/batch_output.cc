#include "batch_tool/batch_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "batch_tool/batch_descriptors.h"
#include "fatal/diagnostic.h"
#include "fatal/shown_name.h"
#include "i18n/localized.h"
#include "platform/output_refusal.h"
#include "platform/pending_removal.h"

namespace keyswap {

namespace {

constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr std::string_view TEMP_PREFIX = ".keyswap-";
constexpr int TEMP_LETTERS = 6;
constexpr int TEMP_TRIES = 100;

std::string joined(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && !path.ends_with('/')) path += '/';
  return path.append(name);
}

// Makes DIR and the folders it lies in, as far as they are missing, and
// opens it. DIR itself was named by the user, so a link to it is followed.
void open_tree(OutputTree& tree) {
  for (std::size_t slash = tree.dir.find('/', 1); slash != std::string::npos;
       slash = tree.dir.find('/', slash + 1)) {
    ::mkdir(tree.dir.substr(0, slash).c_str(), 0777);
  }
  tree.made = ::mkdir(tree.dir.c_str(), 0777) == 0;
  tree.fd =
      retrying_open([&] { return ::open(tree.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (tree.fd < 0) tree.error = errno;
}

// The output's folder and last component below DIR: "in/deep" and "c.wsf".
void split_below(const OutputTree& tree, const std::string& output, std::string& folder,
                 std::string& name) {
  std::string_view below = output;
  below.remove_prefix(std::min(below.size(), tree.dir.size()));
  while (below.starts_with('/')) below.remove_prefix(1);
  const std::size_t slash = below.rfind('/');
  folder = slash == std::string_view::npos ? "" : std::string(below.substr(0, slash));
  name = std::string(slash == std::string_view::npos ? below : below.substr(slash + 1));
}

bool is_link_at(int folder, const std::string& name) {
  struct stat status {};
  return ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISLNK(status.st_mode);
}

std::string through_link(const BatchFile& file, const std::string& link) {
  return file_failure("create", "output", file.output) + ": " +
         localized_format("%s is a symbolic link, and nothing is written through one",
                          {quoted_name(link)});
}

// Opens the folder `relative` below DIR one component at a time, none of
// them followed if it is a symbolic link, making those that are missing
// (noted in the tree). Its descriptor, or -1 with `error` saying why.
int open_folder_below(OutputTree& tree, const BatchFile& file, const std::string& relative,
                      std::string& error) {
  int parent = tree.fd;
  std::size_t from = 0;
  while (from < relative.size()) {
    const std::size_t slash = std::min(relative.find('/', from), relative.size());
    const std::string part = relative.substr(from, slash - from);
    const std::string so_far = relative.substr(0, slash);
    auto open_part = [&] { return ::openat(parent, part.c_str(), FOLDER_FLAGS); };
    int fd = retrying_open(open_part);
    if (fd < 0 && errno == ENOENT) {
      if (::mkdirat(parent, part.c_str(), 0777) == 0) {
        const std::lock_guard<std::mutex> held(tree.lock);
        tree.folders_made.insert(so_far);
      }
      fd = retrying_open(open_part);
    }
    const int open_error = errno;
    const bool link = fd < 0 && is_link_at(parent, part);
    if (parent != tree.fd) ::close(parent);
    if (fd < 0) {
      const std::string shown = joined(tree.dir, so_far);
      error = link
                  ? through_link(file, shown)
                  : file_failure("make", "output folder", shown) + ": " + system_reason(open_error);
      return -1;
    }
    parent = fd;
    from = slash + 1;
  }
  if (parent == tree.fd) parent = retrying_open([&] { return ::dup(tree.fd); });
  if (parent < 0)
    error = file_failure("open", "output folder", tree.dir) + ": " + system_reason(errno);
  return parent;
}

// Whether the batch made the folder `relative` below DIR (or DIR itself).
bool made_by_batch(OutputTree& tree, const std::string& relative) {
  if (relative.empty()) return tree.made;
  const std::lock_guard<std::mutex> held(tree.lock);
  return tree.folders_made.contains(relative);
}

// The descriptor of the output's folder, from the job's last one when it is
// the same folder.
int folder_of(OutputTree& tree, const BatchFile& file, const std::string& relative,
              OutputFolders& folders, std::string& error) {
  if (folders.open && folders.relative == relative) return folders.fd;
  if (folders.open) ::close(folders.fd);
  folders.open = false;
  const int fd = open_folder_below(tree, file, relative, error);
  if (fd < 0) return -1;
  folders.fd = fd;
  folders.relative = relative;
  folders.open = true;
  folders.made = made_by_batch(tree, relative);
  return fd;
}

std::string temp_letters(std::minstd_rand& random) {
  static constexpr std::string_view LETTERS =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string name(TEMP_PREFIX);
  for (int i = 0; i < TEMP_LETTERS; ++i) name += LETTERS[random() % LETTERS.size()];
  return name;
}

// Creates the temporary file of a new output in its folder, with the
// permissions a new file gets.
std::string create_temp(const BatchFile& file, const std::string& relative, OutputFolders& folders,
                        BatchOutput& output) {
  for (int attempt = 0; attempt < TEMP_TRIES; ++attempt) {
    output.temp = temp_letters(folders.random);
    output.fd = retrying_open([&] {
      return ::openat(output.folder_fd, output.temp.c_str(),
                      O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    });
    if (output.fd >= 0 || errno != EEXIST) break;
  }
  if (output.fd < 0) {
    const int error = errno;
    output.temp.clear();
    std::string failure =
        file_failure("create", "output", file.output) + ": " + open_failure_reason(error);
    errno = error;
    return failure;
  }
  output.temp_path = joined(joined(output.tree->dir, relative), output.temp);
  output.pending_slot = remove_if_run_ends(output.temp_path);
  return "";
}

// Whether an existing output is replaced by a new file beside it, as a new
// output is: a regular file of the run's user with one name, which the run
// could write in place.
bool replaceable_beside(const struct stat& existing) {
  const uid_t user = ::geteuid();
  return S_ISREG(existing.st_mode) && existing.st_nlink == 1 && existing.st_uid == user &&
         (user == 0 || (existing.st_mode & S_IWUSR) != 0);
}

// Gives the new file the existing output's group and permission bits; the
// group goes first, as changing it may clear set-id bits. A group the user
// is not in is out of reach: the file keeps the run's group then.
bool take_over_attributes(int fd, const struct stat& existing) {
  [[maybe_unused]] const int group_given = ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
  return ::fchmod(fd, existing.st_mode & 07777) == 0;
}

std::string open_in_tree(OutputTree& tree, const BatchFile& file, const OutputWanted& wanted,
                         OutputFolders& folders, BatchOutput& output) {
  std::call_once(tree.opened, open_tree, std::ref(tree));
  if (tree.fd < 0) {
    return file_failure("make", "output folder", tree.dir) + ": " + system_reason(tree.error);
  }
  output.tree = &tree;
  std::string relative;
  split_below(tree, file.output, relative, output.name);
  std::string error;
  output.folder_fd = folder_of(tree, file, relative, folders, error);
  if (output.folder_fd < 0) return error;
  if (folders.made) return create_temp(file, relative, folders, output);
  struct stat existing {};
  if (::fstatat(output.folder_fd, output.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) {
      return file_failure("use", "output", file.output) + ": " + system_reason(errno);
    }
    return create_temp(file, relative, folders, output);
  }
  if (S_ISLNK(existing.st_mode)) return through_link(file, file.output);
  // An output there already must be of the kind the batch writes; its
  // folders are known to be no links.
  const std::string refusal = existing_output_refusal(
      file.output.c_str(), wanted.text ? OutputKind::text : OutputKind::worksheet);
  if (!refusal.empty()) return file_failure("use", "output", file.output) + ": " + refusal;
  if (!wanted.backed_up && replaceable_beside(existing) &&
      create_temp(file, relative, folders, output).empty()) {
    if (take_over_attributes(output.fd, existing)) return "";
    ::close(output.fd);
    output.fd = -1;
    ::unlinkat(output.folder_fd, output.temp.c_str(), 0);
    forget_pending_file(output.pending_slot);
    output.temp.clear();
  }
  // Any other is replaced as keyswap replaces it (copied over where it must
  // keep its file).
  return "";
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

}  // namespace

OutputTree::~OutputTree() {
  // A folder sorts after the folders it lies in: in reverse order, each is
  // tried before them.
  std::for_each(folders_made.rbegin(), folders_made.rend(),
                [&](const std::string& folder) { ::unlinkat(fd, folder.c_str(), AT_REMOVEDIR); });
  if (fd >= 0) ::close(fd);
  if (made) ::rmdir(dir.c_str());
}

OutputFolders::~OutputFolders() {
  if (open) ::close(fd);
}

BatchOutput::~BatchOutput() {
  if (committed) return;
  if (stream) {
    stream.reset();
    fd = -1;
  }
  if (fd >= 0) ::close(fd);
  if (!temp.empty()) {
    ::unlinkat(folder_fd, temp.c_str(), 0);
    forget_pending_file(pending_slot);
  }
  replaced.reset();
}

std::string open_batch_output(OutputTree* tree, const BatchFile& file, const OutputWanted& wanted,
                              OutputFolders& folders, BatchOutput& output) {
  if (tree != nullptr) {
    std::string error = open_in_tree(*tree, file, wanted, folders, output);
    if (!error.empty() || output.fd >= 0) return error;
  }
  for (unsigned attempt = 0;; ++attempt) {
    output.replaced.emplace();
    output.replaced->completes_run = false;
    if (open_replaced_output(file.output.c_str(), *output.replaced)) return "";
    const int error = errno;
    output.replaced.reset();
    if (!out_of_descriptors(error) || !wait_for_descriptor(attempt)) {
      return file_failure("create", "output", file.output) + ": " + open_failure_reason(error);
    }
  }
}

std::FILE* batch_output_stream(BatchOutput& output) {
  if (output.replaced) return output.replaced->file.get();
  if (!output.stream) output.stream = FilePtr(::fdopen(output.fd, "wb"));
  return output.stream.get();
}

bool write_batch_output(BatchOutput& output, std::string_view bytes) {
  if (!output.replaced) return write_all(output.fd, bytes);
  std::FILE* out = output.replaced->file.get();
  return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

std::string commit_batch_output(BatchOutput& output, const BatchFile& file) {
  const std::string failure = file_failure("write", "output", file.output) + ": ";
  if (output.replaced) {
    if (!commit_output(*output.replaced)) {
      return output.replaced->failure_subject + ": " + output.replaced->failure_reason;
    }
    output.committed = true;
    return "";
  }
  bool closed = true;
  if (output.stream) {
    closed = close_file(output.stream);
  } else {
    closed = ::close(output.fd) == 0;
  }
  output.fd = -1;
  const int close_error = errno;
  if (!closed) return failure + system_reason(close_error);
  if (::renameat(output.folder_fd, output.temp.c_str(), output.folder_fd, output.name.c_str()) !=
      0) {
    return failure + system_reason(errno);
  }
  forget_pending_file(output.pending_slot);
  output.committed = true;
  return "";
}

}  // namespace keyswap
