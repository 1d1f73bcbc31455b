#include "batch_tool/path_globs.h"

#include <cerrno>
#include <cstdio>

#include "platform/file.h"

namespace keyswap {

namespace {

// Matches a bracket set at the start of `glob` (just after the '[')
// against `byte`. Gives the length of the set with its closing ']', or 0
// when the '[' opens no set and stands for itself.
std::size_t match_set(std::string_view glob, char byte, bool& matched) {
  std::size_t i = 0;
  bool negated = false;
  if (i < glob.size() && (glob[i] == '!' || glob[i] == '^')) {
    negated = true;
    ++i;
  }
  bool found = false;
  const std::size_t first = i;
  for (; i < glob.size(); ++i) {
    // A ']' in first place, also after '!' or '^', is a member of the set and does not close it:
    // "[]a]" holds ']' and 'a'.
    if (glob[i] == ']' && i > first) {
      matched = found != negated;
      return i + 1;
    }
    char low = glob[i];
    if (low == '\\' && i + 1 < glob.size()) low = glob[++i];
    char high = low;
    // A '-' just before the closing ']' is no range, so "[a-]" holds 'a' and '-'.
    if (i + 2 < glob.size() && glob[i + 1] == '-' && glob[i + 2] != ']') {
      high = glob[i + 2];
      i += 2;
    }
    const auto b = static_cast<unsigned char>(byte);
    if (static_cast<unsigned char>(low) <= b && b <= static_cast<unsigned char>(high)) {
      found = true;
    }
  }
  return 0;
}

bool match_from(std::string_view glob, std::string_view path) {
  while (!glob.empty()) {
    const char g = glob.front();
    if (g == '*' && glob.starts_with("**")) {
      std::string_view rest = glob.substr(2);
      const bool whole_folders = rest.starts_with('/');
      if (whole_folders) {
        // "**/": no folder, or any folders each ended by a '/'.
        rest.remove_prefix(1);
        if (match_from(rest, path)) return true;
        for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
             slash = path.find('/', slash + 1)) {
          if (match_from(rest, path.substr(slash + 1))) return true;
        }
        return false;
      }
      for (std::size_t i = 0; i <= path.size(); ++i) {
        if (match_from(rest, path.substr(i))) return true;
      }
      return false;
    }
    if (g == '*') {
      const std::string_view rest = glob.substr(1);
      for (std::size_t i = 0; i <= path.size(); ++i) {
        if (match_from(rest, path.substr(i))) return true;
        if (i < path.size() && path[i] == '/') return false;
      }
      return false;
    }
    if (path.empty()) return false;
    const char p = path.front();
    if (g == '?') {
      if (p == '/') return false;
      glob.remove_prefix(1);
    } else if (g == '[') {
      bool matched = false;
      const std::size_t length = match_set(glob.substr(1), p, matched);
      if (length == 0) {
        if (p != '[') return false;
        glob.remove_prefix(1);
      } else {
        // Even a negated set such as "[!a]" does not match a '/'.
        if (!matched || p == '/') return false;
        glob.remove_prefix(1 + length);
      }
    } else {
      char literal = g;
      // A backslash that ends the glob stands for itself.
      if (g == '\\' && glob.size() > 1) {
        literal = glob[1];
        glob.remove_prefix(1);
      }
      if (p != literal) return false;
      glob.remove_prefix(1);
    }
    path.remove_prefix(1);
  }
  return path.empty();
}

}  // namespace

bool glob_matches(std::string_view glob, std::string_view path) { return match_from(glob, path); }

bool glob_matches_path(std::string_view glob, std::string_view path) {
  if (glob.find('/') != std::string_view::npos) return glob_matches(glob, path);
  const std::size_t slash = path.rfind('/');
  return glob_matches(glob, slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool file_selected(const PathSelection& selection, std::string_view path) {
  // The last glob given is asked first.
  for (std::size_t i = selection.files.size(); i-- > 0;) {
    const FileGlob& glob = selection.files[i];
    if (glob_matches_path(glob.glob, path)) return glob.include;
  }
  // When no glob matches, the first one given sets the default: after a leading include the file
  // is left out, after a leading exclude or with no globs it is taken.
  return selection.files.empty() || !selection.files.front().include;
}

bool folder_selected(const PathSelection& selection, std::string_view path) {
  for (const std::string& glob : selection.folder_globs) {
    if (glob_matches_path(glob, path)) return false;
  }
  return true;
}

bool add_excludes_from(PathSelection& selection, const std::string& name) {
  FilePtr file = open_file(name.c_str(), "rb");
  if (!file) return false;
  std::string line;
  // Cleared so that a value left from earlier is not taken below for the reason of a read error.
  errno = 0;
  const auto add_line = [&] {
    if (line.ends_with('\r')) line.pop_back();
    if (!line.empty()) selection.files.push_back({line, false});
    line.clear();
  };
  for (int c; (c = std::fgetc(file.get())) != EOF;) {
    if (c == '\n') {
      add_line();
    } else {
      line += static_cast<char>(c);
    }
  }
  const bool read_error = std::ferror(file.get()) != 0;
  // Adds a last line that has no line end. This runs after a read error too, so a false return can
  // leave some excludes added.
  add_line();
  // A folder given as the file fails its first read with EISDIR, which
  // says more than EIO does.
  if (read_error && errno == 0) errno = EIO;
  return !read_error;
}

std::string plain_path(std::string_view path) {
  std::string plain;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Drops empty and "." parts, so "./a//b/" gives "a/b" and "/a" gives "a"; ".." is kept as it
    // is.
    if (part.empty() || part == ".") continue;
    if (!plain.empty()) plain += '/';
    plain += part;
  }
  return plain;
}

}  // namespace keyswap
