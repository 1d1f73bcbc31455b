// The message catalogue: a binary file of message texts grouped by the high
// byte of a 16-bit id, found in the current directory or along PATH, and
// failing those in the data folder of the install the program runs from;
// read whole at start and looked up in constant time afterwards.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace keyswap {

using MessageId = std::uint16_t;

inline constexpr MessageId MSG_BANNER = 0x0200;
inline constexpr MessageId MSG_NO_INPUT = 0x0300;
inline constexpr MessageId MSG_NO_FILE = 0x0301;
inline constexpr MessageId MSG_BAD_ARGS = 0x0302;
inline constexpr MessageId MSG_UNSUPPORTED = 0x0305;
// The three parts of the text --help writes: the forms of the command line,
// where the catalogue is looked for, and the exit statuses.
inline constexpr MessageId MSG_HELP_USAGE = 0x0400;
inline constexpr MessageId MSG_HELP_CATALOGUE = 0x0401;
inline constexpr MessageId MSG_HELP_STATUS = 0x0402;

inline constexpr std::uint16_t CATALOGUE_MAGIC = 0xAD9C;

inline constexpr int CATALOGUE_OK = 0;
inline constexpr int CATALOGUE_NOT_FOUND = -1;
inline constexpr int CATALOGUE_SHORT_READ = -2;
inline constexpr int CATALOGUE_BAD_MAGIC = -3;
inline constexpr int CATALOGUE_BAD_HEADER = -4;
inline constexpr int CATALOGUE_NO_GROUPS = -5;
inline constexpr int CATALOGUE_NO_MEMORY = -6;

// Longest PATH entry that is tried; longer ones are skipped whole.
inline constexpr std::size_t MAX_PATH_ENTRY = 65;
// Room for an entry, its backslash, a name of up to 13 characters and a NUL.
inline constexpr std::size_t CANDIDATE_PATH_SIZE = 80;

struct MessageCatalogue {
  std::uint16_t group_count = 0;                               // 0 until a load has completed
  std::vector<std::unique_ptr<unsigned char[]>> group_blocks;  // null: absent
  std::vector<std::uint16_t> group_sizes;
};

// Reads a catalogue from `stream`, positioned at its start, into `catalogue`.
// Returns CATALOGUE_OK or one of the codes -2 to -6; on failure `catalogue`
// is left empty and nothing it had allocated is kept.
int parse_catalogue(std::FILE* stream, MessageCatalogue& catalogue);

// The text of `id` in `catalogue`, up to its NUL. Empty when the id names no
// loaded group, no offset-table entry, an offset outside its block, or a
// text without a NUL inside its block: nothing outside a block is read.
std::string_view catalogue_text(const MessageCatalogue& catalogue, MessageId id);

// The files tried for `name`, in order: the name itself, then each usable
// `;`-separated entry of `path` joined with a backslash, then each non-empty
// `:`-separated entry joined with a slash. `path` null means PATH is unset:
// only the name itself is tried.
std::vector<std::string> catalogue_candidates(std::string_view name, const char* path);

// The language whose catalogue is looked for first in the install: the
// first entry of the `:`-separated LANGUAGE list that is not empty, unless
// the locale in effect is C or POSIX, in which case LANGUAGE does not count;
// otherwise the locale in effect, the first non-empty of the three locale
// variables. Null means unset; no locale variable at all is the C locale.
// The value is cut before its first `_`, `.` or `@` ("de_DE.UTF-8" gives
// "de"). Empty for the C and POSIX locales and for a value that would name
// no single folder.
std::string catalogue_language(const char* language, const char* lc_all, const char* lc_messages,
                               const char* lang);

// The install's places for `name`, tried once today's search has opened
// nothing: with <prefix> the parent of the executable's folder,
//   <prefix>/share/keyswap/<language>/<name>   (only with a language)
//   <prefix>/share/keyswap/<name>
//   <folder of the executable>/<name>
// `executable` is the program's real path; empty gives no places.
std::vector<std::string> installed_catalogue_candidates(std::string_view name,
                                                        std::string_view executable,
                                                        std::string_view language);

// Every place load_catalogue tries for `name` in this process, in order:
// catalogue_candidates with the PATH of the environment, then the install's
// places for the running executable and the locale of the environment.
std::vector<std::string> catalogue_search_places(const char* name);

// Finds `name` (the plain name first; the rest of catalogue_search_places
// only when that does not open), parses the first candidate that opens,
// closes it and returns the parse's result, or CATALOGUE_NOT_FOUND
// (CATALOGUE_NO_MEMORY if the candidate names cannot be held). The
// process-wide catalogue is emptied first; on success it holds the texts
// until the process ends.
int load_catalogue(const char* name);

// The name under which the last successful load_catalogue opened its file
// (empty before one): runs use it to keep their outputs off the catalogue.
const std::string& loaded_catalogue_file();

// The name of the file the last load_catalogue opened, whether or not it
// was a catalogue (empty when nothing opened): what a failed load names.
const std::string& opened_catalogue_file();

// What is wrong with a catalogue file that load_catalogue or
// parse_catalogue answered with `code`, for a person to read.
std::string_view catalogue_failure_reason(int code);

// The text of `id` in the process-wide catalogue (empty where absent).
std::string_view message_text(MessageId id);

}  // namespace keyswap
