#include "search/substitute.h"

#include <algorithm>
#include <array>
#include <span>

#include "search/decide_and_write.h"

namespace keyswap {

using namespace decide;

namespace {

// Whether replacements inserted through `map` keep their printable ASCII
// bytes (0x20 to 0x7F), worked out once for each map in a row.
bool map_keeps_ascii(TextScratch& scratch, const ByteMap* map) {
  if (map == nullptr) return true;
  if (scratch.replacements_mapped_by != map) {
    bool keeps = true;
    for (unsigned byte = 0x20; byte < 0x80; ++byte) keeps = keeps && (*map)[byte] == byte;
    scratch.replacement_map_keeps_ascii = keeps;
    scratch.replacements_mapped_by = map;
  }
  return scratch.replacement_map_keeps_ascii;
}

// The to dictionary's text converted through `map`, made once for each map
// in a row, where it is small enough to copy (see TextScratch); null where
// the replacements are converted as they are stored.
const char* converted_to_text(const Dictionary& dictionary, TextScratch& scratch,
                              const ByteMap* map) {
  if (dictionary.to_text.size() > TextScratch::MAPPED_COPY_LIMIT) return nullptr;
  if (scratch.to_text_mapped_by != map) {
    scratch.mapped_to_text.resize(dictionary.to_text.size());
    for (std::size_t i = 0; i < dictionary.to_text.size(); ++i) {
      scratch.mapped_to_text[i] =
          static_cast<char>((*map)[static_cast<unsigned char>(dictionary.to_text[i])]);
    }
    scratch.to_text_mapped_by = map;
  }
  return scratch.mapped_to_text.data();
}

Pass start_pass(const SearchEngine& search, TextScratch& scratch, const SubstitutionJob& job) {
  const Dictionary& dictionary = *search.dictionary;
  const ByteMap* map = job.text.replacement_map;
  const char* converted = map != nullptr ? converted_to_text(dictionary, scratch, map) : nullptr;
  if (converted != nullptr) map = nullptr;
  Pass pass{search,
            scratch,
            job.text,
            job.out,
            alphabet_for(scratch, search.bytes, search.tokens, job.text.match_map),
            reinterpret_cast<const unsigned char*>(job.text.match.data()),
            job.text.match.size(),
            scratch.slots.size() - 1,
            search.longest,
            search.entry_length,
            dictionary.to_spans.data(),
            converted != nullptr ? converted : dictionary.to_text.data(),
            map,
            map_keeps_ascii(scratch, map)};
  pass.copied = job.begin;
  pass.written = job.out.size();
  pass.stored = job.out.size();
  pass.stored_from = job.begin;
  return pass;
}

// Where the scan of a job ends: with more text to come, the last byte's
// successor is unknown, so no keyword may be judged to end there.
std::size_t scan_end_of(const SubstitutionJob& job) {
  return job.more_follows ? job.text.match.size() - 1 : job.text.match.size();
}

// Decides what is left after the scan and returns where translation
// stopped.
std::size_t finish_scan(Pass& pass, const SubstitutionJob& job) {
  if (pass.full) {
    clear_noted(pass);
    return pass.copied;
  }
  const std::size_t longest = pass.longest;
  const std::size_t scan_end = scan_end_of(job);
  // Starts from here on may still gain keywords that end beyond the text.
  const std::size_t undecided =
      scan_end + 1 >= job.begin + longest ? scan_end + 1 - longest : job.begin;
  std::size_t stop = pass.size;
  if (job.more_follows) {
    stop = undecided;
    // The next call sees the starts from there on afresh; every start
    // before it has been decided.
    clear_noted(pass);
  } else {
    while (pass.pending != NONE && !pass.full) decide_pending(pass, scan_end - 1);
    if (pass.full) {
      clear_noted(pass);
      return pass.copied;
    }
  }
  return std::max(stop, pass.copied);
}

// The same, and writes out the rest of the output.
std::size_t finish_pass(Pass& pass, const SubstitutionJob& job) {
  const std::size_t stop = finish_scan(pass, job);
  finish_output(pass, stop);
  if (job.text.replaced != nullptr) *job.text.replaced += pass.replaced;
  return stop;
}

// Jobs with nothing to scan are done at once.
bool trivial(const SearchEngine& search, const SubstitutionJob& job, std::size_t& stop) {
  const std::size_t size = job.text.match.size();
  if (job.begin >= size) {
    stop = size;
    return true;
  }
  if (search.longest == 0) {
    job.out.append(job.text.source.substr(job.begin));
    stop = size;
    return true;
  }
  return false;
}

// Stretches shorter than this are not worth scanning as two streams.
constexpr std::size_t TWO_STREAMS_MIN = 1024;

void substitute_pair(const SearchEngine& search, SearchScratch& scratch,
                     const SubstitutionJob& first, const SubstitutionJob& second,
                     std::size_t& first_stop, std::size_t& second_stop) {
  Pass a = start_pass(search, scratch.texts[0], first);
  Pass b = start_pass(search, scratch.texts[1], second);
  scan_bytes_pair(a, first.begin, scan_end_of(first), b, second.begin, scan_end_of(second));
  first_stop = finish_pass(a, first);
  second_stop = finish_pass(b, second);
}

}  // namespace

std::size_t substitute_span(const SearchEngine& search, SearchScratch& scratch,
                            const SubstitutionText& text, std::size_t begin, bool more_follows,
                            std::string& out) {
  const SubstitutionJob job{text, begin, more_follows, out};
  std::size_t stop = 0;
  if (trivial(search, job, stop)) return stop;
  prepare_scratch(search, scratch);
  Pass pass = start_pass(search, scratch.texts[0], job);
  if (search.kind == EngineKind::tokens) {
    scan_tokens(pass, begin, scan_end_of(job));
  } else {
    scan_bytes(pass, begin, scan_end_of(job));
  }
  return finish_pass(pass, job);
}

void substitute_together(const SearchEngine& search, SearchScratch& scratch,
                         std::span<const SubstitutionJob> jobs, std::span<std::size_t> stops) {
  // Jobs with nothing to scan are done first; the rest are scanned together.
  std::array<std::size_t, MAX_TOGETHER> waiting{};
  std::size_t count = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (!trivial(search, jobs[i], stops[i])) waiting[count++] = i;
  }
  static_assert(MAX_TOGETHER == 2, "texts are scanned in pairs");
  // The token automaton overlaps the lookups of one text's words, so it
  // takes the texts one after the other.
  if (count == 2 && count == jobs.size() && search.kind == EngineKind::byte_table) {
    prepare_scratch(search, scratch);
    return substitute_pair(search, scratch, jobs[0], jobs[1], stops[0], stops[1]);
  }
  for (std::size_t w = 0; w < count; ++w) {
    const SubstitutionJob& job = jobs[waiting[w]];
    stops[waiting[w]] =
        substitute_span(search, scratch, job.text, job.begin, job.more_follows, job.out);
  }
}

// Each byte's lookup in the complete table depends on the one before it, so
// a single text keeps the processor waiting on every lookup and two
// independent texts let it overlap them; the token automaton overlaps the
// lookups of one text's words already.
std::size_t streams_for(const SearchEngine& search, std::size_t size) {
  return search.kind == EngineKind::byte_table && size >= TWO_STREAMS_MIN ? 2 : 1;
}

std::size_t replacements_made(const SearchEngine& search,
                              std::span<const Replacement> replacements) {
  const std::vector<DictEntry>& entries = search.dictionary->entries;
  return static_cast<std::size_t>(std::count_if(
      replacements.begin(), replacements.end(),
      [&](const Replacement& made) { return !entries[made.entry].keeps_occurrence; }));
}

}  // namespace keyswap
