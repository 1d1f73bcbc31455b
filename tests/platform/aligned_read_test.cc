#include "platform/aligned_read.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace keyswap {
namespace {

// Kept bytes are moved whole, however they overlap their new place, and a
// read behind them lands on a page boundary with room for the block.
TEST(KeepBeforePage, KeepsTheBytesAndPutsTheReadOnAPage) {
  struct Case {
    std::size_t size, from, count, room;
  };
  for (const Case c : {Case{0, 0, 0, 100}, Case{10'000, 9'999, 1, 5'000}, Case{10'000, 3, 40, 100},
                       Case{20'000, 100, 9'000, 1'000}, Case{5'000, 0, 5'000, 0}}) {
    std::string buffer(c.size, '.');
    std::string kept;
    for (std::size_t i = 0; i < c.count; ++i) kept += static_cast<char>('a' + i % 26);
    buffer.replace(c.from, c.count, kept);
    const std::size_t begin = keep_before_page(buffer, c.from, c.count, c.room);
    EXPECT_LT(begin, 4096U);
    EXPECT_EQ(buffer.substr(begin, c.count), kept);
    EXPECT_GE(buffer.size(), begin + c.count + c.room);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data() + begin + c.count) % 4096, 0U);
  }
}

}  // namespace
}  // namespace keyswap
