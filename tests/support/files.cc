/*
 * Writes, reads and lists files for tests, in binary mode so that bytes pass through unchanged.
 * Failures to open or write are thrown as exceptions rather than returned, which ends a test whose
 * fixture could not be made. snapshot_dir goes through read_file, so one unreadable file fails the
 * whole snapshot.
 */
#include "support/files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace keyswap::testing {

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A stream that failed to open stays in the failed state, so this one check covers the open as
  // well as the write.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  // Stream buffer iterators take raw characters, so whitespace is kept; an empty file gives an
  // empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

std::map<std::string, std::string> snapshot_dir(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(dir)) {
    if (item.is_regular_file()) {
      // Names are relative to `dir`, so snapshots of two directories can be compared with each
      // other.
      files[std::filesystem::relative(item.path(), dir).string()] = read_file(item.path().string());
    }
  }
  return files;
}

std::set<std::string> entry_names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(dir)) {
    names.insert(item.path().filename().string());
  }
  return names;
}

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(static_cast<unsigned char>(v));
  return out;
}

std::FILE* stream_of(const std::string& bytes) {
  // The temporary file vanishes when it is closed; the caller owns the stream and has to close it.
  std::FILE* file = std::tmpfile();
  if (file == nullptr) throw std::runtime_error("tmpfile failed");
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    throw std::runtime_error("tmpfile write failed");
  }
  // Writing left the position at the end, where a reader would get nothing.
  std::rewind(file);
  return file;
}

}  // namespace keyswap::testing
