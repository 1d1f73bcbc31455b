/*
 * Sets up a directory with dictionaries and a catalogue and runs the two built programs with it as
 * their working directory, so a relative name means the same file in an argument, in file() and in
 * read(). The expected bytes come from running keyswap on the input the batch gets, so they must
 * be taken before an in-place batch replaces it. The generators pass one state through their
 * draws, so equal arguments give equal bytes.
 */
#include "batch_tool/batch_run.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "support/catalogue_bytes.h"
#include "support/files.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {

namespace {

// The words labels and lines are made of: keywords in several cases, words
// that hold a keyword without being one, and bytes outside ASCII.
constexpr std::array<std::string_view, 14> WORDS = {
    "copy", "COPY", "let",   "{copy}", "@sum",         "range",  "#name",
    "x",    "cell", "copyx", "letter", "\x84\x94\x81", "A1..B7", "{let 10}"};

// Steps the state modulo 2^32 by unsigned wrap and drops its low 8 bits, which repeat after few
// draws. From state 0 the state becomes 1013904223 and the result is 3960563.
std::uint32_t next_random(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// `most` must be at least 1, as it is a divisor; the text has 1 to `most` words.
std::string random_words(std::uint32_t& state, std::size_t most) {
  std::string text;
  const std::size_t count = 1 + next_random(state) % most;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += next_random(state) % 4 == 0 ? "," : " ";
    text += WORDS[next_random(state) % WORDS.size()];
  }
  return text;
}

}  // namespace

BatchRun::BatchRun() {
  file("en.dic", FROM_DIC);
  file("de.dic", TO_DIC);
  file("Keyswap.ri", test_catalogue_bytes());
}

void BatchRun::file(const std::string& name, const std::string& bytes) const {
  const std::filesystem::path path = dir.path(name);
  std::filesystem::create_directories(path.parent_path());
  write_file(path.string(), bytes);
}

std::string BatchRun::read(const std::string& name) const { return read_file(dir.path(name)); }

CommandResult BatchRun::batch(const std::vector<std::string>& args, CommandOptions options) const {
  options.directory = dir.root;
  return run_command(KEYSWAP_BATCH_BINARY, args, options);
}

StartedCommand BatchRun::start_batch(const std::vector<std::string>& args,
                                     CommandOptions options) const {
  options.directory = dir.root;
  return start_command(KEYSWAP_BATCH_BINARY, args, options);
}

std::string BatchRun::keyswap_output(const std::string& name, bool text) const {
  const std::string out = "expected.out";
  CommandOptions options;
  options.directory = dir.root;
  // A text file is marked by a leading '-': "a.wsf" is passed as "-a.wsf".
  const CommandResult result =
      run_command(KEYSWAP_BINARY, {text ? "-" + name : name, out, "en.dic", "de.dic"}, options);
  EXPECT_EQ(result.status, 0) << name << ": " << result.err;
  std::string bytes = read(out);
  // Removed so that a later listing of the directory does not show it.
  std::filesystem::remove(dir.path(out));
  return bytes;
}

Files BatchRun::files_below(const std::string& folder) const {
  return snapshot_dir(dir.path(folder));
}

std::string generated_worksheet(std::uint16_t version_word, std::size_t labels,
                                std::uint32_t seed) {
  const std::uint16_t label_type = version_word == VERSION_4 ? LABEL_V4 : LABEL_V16;
  std::uint32_t state = seed;
  std::string sheet = version_record(version_word);
  for (std::size_t i = 0; i < labels; ++i) {
    // About a third of the labels follow a record of 0 to 39 filler bytes, so label offsets vary.
    if (next_random(state) % 3 == 0) {
      sheet += record_bytes(0x0E, std::string(next_random(state) % 40, '\x07'));
    }
    sheet += label_record(label_type, random_words(state, 12));
  }
  return sheet + end_record();
}

std::string generated_text(std::size_t lines, std::uint32_t seed) {
  std::uint32_t state = seed;
  std::string text;
  for (std::size_t i = 0; i < lines; ++i) text += random_words(state, 16) + "\r\n";
  return text;
}

}  // namespace keyswap::testing
