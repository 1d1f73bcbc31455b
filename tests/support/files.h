// Whole-file helpers for fixtures and byte-for-byte comparisons.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <string>

namespace keyswap::testing {

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

// Every regular file below `dir` (relative name -> bytes), for checking
// that a run left exactly the files it should.
std::map<std::string, std::string> snapshot_dir(const std::string& dir);

// The names of every entry directly in `dir`, hidden ones included, without
// reading any file: to see what a run left behind, large files and all.
std::set<std::string> entry_names(const std::string& dir);

// A string from byte values, for binary fixtures: bytes({0x0F, 0x00}).
std::string bytes(std::initializer_list<int> values);

// A read-only stream over `bytes` (a temporary file, already rewound).
std::FILE* stream_of(const std::string& bytes);

}  // namespace keyswap::testing
