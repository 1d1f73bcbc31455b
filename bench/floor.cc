// The floor under any translation that has to look at every word: copies a
// file to another, 1 MiB at a time, and on the way looks each word of it
// (a run of ASCII letters and digits) up once in a table of the words that
// begin the dictionary's keywords. It translates nothing: no keyword is
// followed past its first word, no boundary is tested, nothing is
// replaced, a word cut by a block's end counts as two and a word longer
// than 16 bytes is not looked up. So whatever keyswap does, it cannot be
// faster than this on the same machine; bench/run reports both against
// `cat` and `cp`. A worksheet (a file that begins with two NUL bytes) is
// walked record by record as keyswap walks it, and only the words of its
// labels' texts are looked up.
//
//   keyswap_bench_floor FROM IN OUT
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "search/simd.h"
#include "worksheet/record_format.h"

namespace {

namespace simd = keyswap::simd;

constexpr std::size_t BLOCK = std::size_t{1} << 20;
constexpr std::size_t PAGE = 4096;
// Loads reach this far past a block's last byte.
constexpr std::size_t SLACK = 256;
constexpr std::size_t SLOTS = 8;  // prints per bucket

struct FreeBytes {
  void operator()(unsigned char* bytes) const { std::free(bytes); }
};
using Bytes = std::unique_ptr<unsigned char[], FreeBytes>;

// Page-aligned memory: the kernel copies into it fastest.
Bytes page_aligned(std::size_t size) {
  const std::size_t rounded = (size + PAGE - 1) / PAGE * PAGE;
  return Bytes(static_cast<unsigned char*>(std::aligned_alloc(PAGE, rounded)));
}

[[noreturn]] void die(const char* what, const char* name) {
  std::fprintf(stderr, "keyswap_bench_floor: %s %s\n", what, name);
  std::exit(1);
}

bool in_word(unsigned char byte) {
  return (byte >= '0' && byte <= '9') || ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z');
}

// Bit i set where byte i of `bytes` is an ASCII letter or digit.
unsigned word_bits(simd::Bytes bytes) {
  const simd::Bytes flip = simd::splat8(0x80);
  const simd::Bytes lower = simd::bit_or(bytes, simd::splat8(0x20));
  const simd::Bytes letter = simd::less8(simd::bit_xor(simd::sub8(lower, simd::splat8('a')), flip),
                                         simd::splat8(-128 + 26));
  const simd::Bytes digit = simd::less8(simd::bit_xor(simd::sub8(bytes, simd::splat8('0')), flip),
                                        simd::splat8(-128 + 10));
  return simd::mask8(simd::bit_or(letter, digit));
}

std::uint64_t chunk_bits(const unsigned char* at) {
  std::uint64_t bits = 0;
  for (std::size_t part = 0; part < 4; ++part) {
    bits |= std::uint64_t{word_bits(simd::load(at + 16 * part))} << (16 * part);
  }
  return bits;
}

// The first n bytes of a 16-byte load kept, the rest cleared.
alignas(16) constexpr unsigned char KEEP[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// A word of at most 16 bytes, folded to lower case, zero after its end.
simd::Bytes folded(const unsigned char* word, std::size_t length) {
  const simd::Bytes bytes = simd::load(word);
  const simd::Bytes keep = simd::load(KEEP + 16 - length);
  return simd::bit_and(simd::bit_or(bytes, simd::splat8(0x20)), keep);
}

std::uint64_t hash_of(simd::Bytes key) {
  const std::uint64_t low = simd::low64(key);
  const std::uint64_t high = simd::high64(key);
  const std::uint64_t x = (low * 0x9E3779B97F4A7C15ULL) ^ (high * 0xC2B2AE3D27D4EB4FULL);
  return x ^ (x >> 29);
}

std::uint16_t print_of(std::uint64_t hash) { return static_cast<std::uint16_t>((hash >> 48) | 1U); }

// Buckets of eight 16-bit prints of the words that begin keywords, two to
// four words a bucket, as keyswap keeps them.
struct Table {
  std::vector<std::uint16_t> prints;
  std::uint64_t mask = 0;
};

Table first_words(const char* from) {
  std::ifstream file(from, std::ios::binary);
  if (!file) die("cannot read", from);
  std::vector<std::string> words;
  for (std::string line; std::getline(file, line);) {
    // A keyword that begins with punctuation ("@sum", "{copy") is looked up
    // by the word after it.
    std::size_t start = 0;
    while (start < line.size() && !in_word(static_cast<unsigned char>(line[start]))) ++start;
    std::size_t length = 0;
    while (start + length < line.size() &&
           in_word(static_cast<unsigned char>(line[start + length])))
      ++length;
    if (length > 0 && length <= 16) {
      std::string word = line.substr(start, length);
      for (char& c : word) c = static_cast<char>(c | 0x20);
      words.push_back(word);
    }
  }
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  Table table;
  std::size_t buckets = 1;
  while (buckets * 4 < words.size() + 1) buckets *= 2;
  table.prints.assign(buckets * SLOTS, 0);
  table.mask = buckets - 1;
  for (const std::string& word : words) {
    unsigned char padded[32] = {};
    std::memcpy(padded, word.data(), word.size());
    const std::uint64_t hash = hash_of(folded(padded, word.size()));
    for (std::size_t bucket = hash & table.mask;; bucket = (bucket + 1) & table.mask) {
      std::uint16_t* slot = &table.prints[bucket * SLOTS];
      std::size_t free = 0;
      while (free < SLOTS && slot[free] != 0 && slot[free] != print_of(hash)) ++free;
      if (free < SLOTS) {
        slot[free] = print_of(hash);
        break;
      }
    }
  }
  return table;
}

// 1 where the word's print is in its home bucket.
std::uint64_t found(const Table& table, simd::Bytes key) {
  const std::uint64_t hash = hash_of(key);
  const simd::Bytes prints = simd::load(table.prints.data() + SLOTS * (hash & table.mask));
  const simd::Bytes same = simd::eq16(prints, simd::splat16(print_of(hash)));
  return simd::mask8(same) != 0 ? 1 : 0;
}

// Every word that begins in block[0, size) looked up; the bytes from
// `size` on may be read, up to 80 of them, and a word running into them
// counts them.
std::uint64_t look_up_words(const Table& table, const unsigned char* block, std::size_t size) {
  std::uint64_t hits = 0;
  std::uint64_t carry = 0;
  std::uint64_t words = chunk_bits(block);
  for (std::size_t chunk = 0; chunk < size; chunk += 64) {
    const std::uint64_t next = chunk_bits(block + chunk + 64);
    const std::uint64_t inside =
        size - chunk >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (size - chunk)) - 1;
    for (std::uint64_t starts = words & ~((words << 1) | carry) & inside; starts != 0;
         starts &= starts - 1) {
      const auto bit = static_cast<unsigned>(std::countr_zero(starts));
      const auto length =
          static_cast<unsigned>(std::countr_one((words >> bit) | ((next << 1) << (63 - bit))));
      if (length <= 16) hits += found(table, folded(block + chunk + bit, length));
    }
    carry = words >> 63;
    words = next;
  }
  return hits;
}

std::size_t u16_at(const unsigned char* at) {
  return static_cast<std::size_t>(at[0]) | (static_cast<std::size_t>(at[1]) << 8);
}

// The records that lie whole in block[0, size), each label's text looked up
// word by word; returns where the first record not whole begins.
std::size_t walk_records(const Table& table, const unsigned char* block, std::size_t size,
                         std::uint64_t& hits) {
  using namespace keyswap;
  std::size_t at = 0;
  while (size - at >= RECORD_HEADER_SIZE) {
    const std::size_t type = u16_at(block + at + RECORD_TYPE_OFFSET);
    const std::size_t length = u16_at(block + at + RECORD_LENGTH_OFFSET);
    if (size - at - RECORD_HEADER_SIZE < length) break;
    const bool label = type == LABEL_RECORD_TYPE_V4 || type == LABEL_RECORD_TYPE_OTHER;
    if (label && length > LABEL_TEXT_OFFSET) {
      hits += look_up_words(table, block + at + RECORD_HEADER_SIZE + LABEL_TEXT_OFFSET,
                            length - LABEL_TEXT_OFFSET);
    }
    at += RECORD_HEADER_SIZE + length;
  }
  return at;
}

// Copies a worksheet `in` to `out` a block at a time, its records walked.
std::uint64_t copy_worksheet(const Table& table, int in, int out, const char* in_name,
                             const char* out_name) {
  const Bytes block = page_aligned(BLOCK + SLACK);
  const Bytes output = page_aligned(BLOCK);
  std::uint64_t hits = 0;
  std::size_t kept = 0;  // bytes of a record not yet whole, at the block's start
  for (;;) {
    const ssize_t got = ::read(in, block.get() + kept, BLOCK - kept);
    if (got < 0) die("cannot read", in_name);
    const std::size_t size = kept + static_cast<std::size_t>(got);
    std::memset(block.get() + size, 0, SLACK);
    const std::size_t whole = got == 0 ? size : walk_records(table, block.get(), size, hits);
    std::memcpy(output.get(), block.get(), whole);
    if (::write(out, output.get(), whole) != static_cast<ssize_t>(whole))
      die("cannot write", out_name);
    if (got == 0) break;
    kept = size - whole;
    std::memmove(block.get(), block.get() + whole, kept);
  }
  return hits;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: keyswap_bench_floor FROM IN OUT\n", stderr);
    return 2;
  }
  const Table table = first_words(argv[1]);
  const int in = ::open(argv[2], O_RDONLY);
  if (in < 0) die("cannot open", argv[2]);
  const int out = ::open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) die("cannot create", argv[3]);
  unsigned char first[2] = {1, 1};
  const bool worksheet = ::pread(in, first, 2, 0) == 2 && first[0] == 0 && first[1] == 0;
  if (worksheet) {
    const std::uint64_t hits = copy_worksheet(table, in, out, argv[2], argv[3]);
    if (::close(out) != 0) die("cannot write", argv[3]);
    std::fprintf(stderr, "%llu words of labels may begin keywords\n",
                 static_cast<unsigned long long>(hits));
    return 0;
  }
  const Bytes block = page_aligned(BLOCK + SLACK);
  const Bytes output = page_aligned(BLOCK);
  std::uint64_t hits = 0;
  for (;;) {
    const ssize_t got = ::read(in, block.get(), BLOCK);
    if (got < 0) die("cannot read", argv[2]);
    if (got == 0) break;
    const auto size = static_cast<std::size_t>(got);
    std::memset(block.get() + size, 0, SLACK);
    hits += look_up_words(table, block.get(), size);
    // A translation builds its output apart from its input.
    std::memcpy(output.get(), block.get(), size);
    if (::write(out, output.get(), size) != got) die("cannot write", argv[3]);
  }
  if (::close(out) != 0) die("cannot write", argv[3]);
  std::fprintf(stderr, "%llu words may begin keywords\n", static_cast<unsigned long long>(hits));
  return 0;
}
