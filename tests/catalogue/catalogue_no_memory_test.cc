// Allocation failures while a catalogue is read. The global allocation
// functions are replaced so that one chosen request size fails while a
// test has armed it; everything else is served by malloc.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "support/catalogue_bytes.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

std::size_t failing_size = 0;  // 0: nothing fails

void* allocate(std::size_t size) {
  if (failing_size != 0 && size == failing_size) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace keyswap {
namespace {

// Parses `file` with requests of `size` bytes failing.
int parse_failing(const std::string& file, std::size_t size, MessageCatalogue& catalogue) {
  std::FILE* stream = testing::stream_of(file);
  failing_size = size;
  int result = parse_catalogue(stream, catalogue);
  failing_size = 0;
  std::fclose(stream);
  return result;
}

TEST(ParseCatalogueMemory, AFailedAllocationGivesNoMemoryAndAnEmptyCatalogue) {
  // Sizes no other request of the parse makes: 0x1234 groups, so tables
  // of 0x1234 pointers and 0x1234 words, and blocks of 0x5A5B and 0x6B6C
  // bytes for groups 2 and 3.
  std::vector<std::string> blocks(0x1234);
  blocks[2] = std::string(1, '\x02') + std::string(1, '\0') + std::string(0x5A5B - 3, 'b') + '\0';
  blocks[3] = std::string(1, '\x02') + std::string(1, '\0') + std::string(0x6B6C - 3, 'c') + '\0';
  std::string file = testing::bytes({0x9C, 0xAD, 1, 0, 1, 0, 0x34, 0x12});
  for (const std::string& block : blocks) {
    file += static_cast<char>(block.size() & 0xFF);
    file += static_cast<char>(block.size() >> 8);
  }
  for (const std::string& block : blocks) file += block;

  const std::size_t groups = 0x1234;
  for (std::size_t size :
       {groups * sizeof(std::unique_ptr<unsigned char[]>), groups * sizeof(std::uint16_t),
        std::size_t{0x5A5B}, std::size_t{0x6B6C}}) {
    SCOPED_TRACE(size);
    MessageCatalogue catalogue;
    ASSERT_EQ(parse_failing(testing::catalogue_bytes({{0x0200, "before"}}), 0, catalogue),
              CATALOGUE_OK);
    EXPECT_EQ(parse_failing(file, size, catalogue), CATALOGUE_NO_MEMORY);
    EXPECT_EQ(catalogue.group_count, 0);
    EXPECT_TRUE(catalogue.group_blocks.empty());
    EXPECT_EQ(catalogue_text(catalogue, 0x0200), "");
  }
  MessageCatalogue catalogue;
  ASSERT_EQ(parse_failing(file, 0, catalogue), CATALOGUE_OK);
  EXPECT_EQ(catalogue_text(catalogue, 0x0300).size(), 0x6B6Cu - 3);
}

TEST(LoadCatalogueMemory, NamesAlongPathThatCannotBeHeldGiveNoMemory) {
  testing::TempDir dir;
  std::filesystem::path old_cwd = std::filesystem::current_path();
  std::optional<std::string> old_path;
  if (const char* path = std::getenv("PATH")) old_path = path;
  std::filesystem::current_path(dir.root);
  // One PATH entry of 300 characters: too long for the `;` walk, so the
  // only name built is that entry, a slash and the name; building it
  // first takes a copy of the entry, 301 bytes with its NUL.
  std::string entry = dir.root + "/" + std::string(300 - dir.root.size() - 1, 'p');
  ::setenv("PATH", entry.c_str(), 1);
  failing_size = 301;
  int result = load_catalogue("Keyswap.ri");
  failing_size = 0;
  EXPECT_EQ(result, CATALOGUE_NO_MEMORY);
  EXPECT_EQ(load_catalogue("Keyswap.ri"), CATALOGUE_NOT_FOUND);
  std::filesystem::current_path(old_cwd);
  if (old_path) {
    ::setenv("PATH", old_path->c_str(), 1);
  } else {
    ::unsetenv("PATH");
  }
}

}  // namespace
}  // namespace keyswap
