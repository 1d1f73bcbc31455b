/*
 * Reads a glossary or a file of translated words, reports what is wrong with it by place, and
 * writes the dictionary pair only if nothing is. A TBX glossary makes both dictionaries anew from
 * its pairs alone, while a PO or XLIFF file is merged into the lines already there. Both ways
 * first refuse output names that would overwrite the input or each other, then read, then gather
 * the faults of the whole file before giving up, so that one run shows them together. The two
 * dictionaries are tied by line number, and the merge keeps them equally long throughout.
 */
#include "dictionary_tool/translation_import.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "dictionary/ascii.h"
#include "dictionary_tool/dictionary_source.h"
#include "dictionary_tool/po_file.h"
#include "dictionary_tool/written_files.h"
#include "dictionary_tool/xliff_file.h"
#include "fatal/diagnostic.h"
#include "i18n/localized.h"
#include "platform/file.h"

namespace keyswap {

namespace {

// The file was read, but what it holds keeps the dictionaries from being written.
constexpr int EXIT_FOUND = 1;
// A file could not be opened, read or written, or the names given clash.
constexpr int EXIT_TROUBLE = 2;

// A translation file is read whole: it holds no more than a dictionary.
constexpr std::size_t LARGEST_TRANSLATION_FILE = std::size_t{64} << 20;

std::string at_place(const std::string& name, TermPlace place) {
  return name + ":" + std::to_string(place.line) + ":" + std::to_string(place.column);
}

// Bytes that do not convert are shown as they stand, and whatever was converted before the fault
// is dropped: the text is for a message, which should appear either way.
std::string shown_term(std::string_view bytes, CodePage page) {
  std::string text;
  if (to_utf8(page, bytes, text)) return std::string(bytes);
  return text;
}

bool ends_with(std::string_view name, std::string_view ending) {
  // Only the name is lowered, so `ending` must be given in small letters: "WORDS.TBX" matches
  // ".tbx". The size is compared first because the subtraction would wrap for a name shorter than
  // the ending.
  return name.size() >= ending.size() &&
         ascii_lowered(name.substr(name.size() - ending.size())) == ending;
}

// Only ENOENT counts as missing. A name that fails for another reason, such as a directory without
// access, goes on to be opened, and is reported there instead of passing for an empty dictionary.
bool missing_file(const std::string& name) {
  struct stat status {};
  return ::stat(name.c_str(), &status) != 0 && errno == ENOENT;
}

// The lines of a dictionary that is there, or none for one not written
// yet; false when it cannot be read.
bool read_existing_dictionary(const std::string& name, DictionaryLines& lines) {
  if (missing_file(name)) return true;
  DictionarySource source;
  if (!open_dictionary_source(name, source).empty()) {
    write_diagnostic(name, source.fault);
    return false;
  }
  std::string line;
  SourceLine got = SourceLine::line;
  while ((got = next_source_line(source, line)) == SourceLine::line) lines.lines.push_back(line);
  // The loop ends at the end of the file as well as at a fault. After a fault, `lines` still holds
  // the lines read before it, which must not be taken for the whole dictionary.
  if (got == SourceLine::fault) {
    write_diagnostic(name, source.fault);
    return false;
  }
  return true;
}

// The last line gets its LF too, and a dictionary without lines gives an empty text.
std::string joined_lines(const DictionaryLines& lines) {
  std::string text;
  for (const std::string& line : lines.lines) text.append(line) += '\n';
  return text;
}

bool read_whole(const std::string& name, std::string& bytes) {
  FilePtr file = open_input_file(name.c_str());
  if (!file) {
    write_diagnostic(name, open_failure_reason(errno));
    return false;
  }
  std::string block(std::size_t{1} << 16, '\0');
  for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), file.get())) > 0;) {
    // Checked before the block is appended, so `bytes` never grows past the limit; a file of
    // exactly 64 MiB still passes.
    if (bytes.size() + got > LARGEST_TRANSLATION_FILE) {
      write_diagnostic(name, localized("is larger than the 64 MiB a translation file may have"));
      return false;
    }
    bytes.append(block, 0, got);
  }
  // fread returns 0 at the end of the file and on an error alike; without this check a file cut
  // short by an error would pass for a whole one.
  if (std::ferror(file.get()) != 0) {
    write_diagnostic(name, localized_format("cannot be read: %s", {std::strerror(errno)}));
    return false;
  }
  return true;
}

// True means that the reason has been written already and the import must stop. It has to be asked
// before any output is written, as the input would otherwise be lost.
bool refuses_overwrite(const std::string& input, const std::string& from, const std::string& to) {
  if (overwrites(from, {input}) || overwrites(to, {input})) {
    write_diagnostic(input, localized("is the file read; it is not overwritten"));
    return true;
  }
  if (overwrites(to, {from})) {
    write_diagnostic(to, localized("is named as both dictionaries"));
    return true;
  }
  return false;
}

}  // namespace

// A known ending settles the format without a look at the contents, so a file named .po is taken
// as PO even if it holds XML. The first bytes count only for other names.
GlossaryFormat glossary_format(std::string_view name, std::string_view first_bytes) {
  if (ends_with(name, ".tbx")) return GlossaryFormat::tbx;
  if (ends_with(name, ".xlf") || ends_with(name, ".xliff")) return GlossaryFormat::xliff;
  if (ends_with(name, ".po") || ends_with(name, ".pot")) return GlossaryFormat::po;
  if (!looks_like_xml(first_bytes)) return GlossaryFormat::csv;
  return xliff_root(first_bytes) ? GlossaryFormat::xliff : GlossaryFormat::tbx;
}

// Works on its own copies of the lines and writes nothing. The result holds merged lines even when
// there are faults or conflicts, so the caller must look at both lists before using them. With
// `from` of 2 lines and `to` of 3, unused_to_lines is 1 and `to` is cut to 2; a shorter `to` is
// filled up with empty lines.
MergedWords merge_translations(DictionaryLines from, DictionaryLines to,
                               const std::vector<TranslationUnit>& units,
                               const FormatOptions& options) {
  MergedWords merged;
  // The sizes are unsigned, so the difference is taken only when `to` is the longer one.
  if (to.lines.size() > from.lines.size()) {
    merged.unused_to_lines = to.lines.size() - from.lines.size();
  }
  // Every keyword keeps its replacement line, so that new pairs line up.
  to.lines.resize(from.lines.size());
  std::unordered_map<std::string, std::size_t> keyword_line;
  for (std::size_t i = 0; i < from.lines.size(); ++i) {
    keyword_line.try_emplace(ascii_lowered(from.lines[i]), i);
  }
  for (const TranslationUnit& unit : units) {
    // Asked before the empty target, so a unit that is both fuzzy and empty is counted once, as
    // fuzzy.
    if (unit.fuzzy) {
      ++merged.fuzzy;
      continue;
    }
    if (unit.target.empty()) {
      ++merged.empty;
      continue;
    }
    std::string word;
    std::string translation;
    std::optional<std::string> fault = add_dictionary_term(unit.source, options.page, word);
    // The translation is converted only if the word was, so a unit gives at most one fault, the
    // word's first.
    if (!fault) fault = add_dictionary_term(unit.target, options.page, translation);
    if (fault) {
      merged.faults.push_back(PlacedMessage{unit.place, std::move(*fault)});
      continue;
    }
    // add_dictionary_term ended both with a LF, but the lines here are held without one; left on,
    // no word would match its keyword.
    word.pop_back();
    translation.pop_back();
    // The index given is that of the line the word is about to get: with 2 lines it is 2, and the
    // push makes it lines[2]. The word is then in the map for later units, so a second unit with
    // the same word is compared with the first one's translation.
    const auto [found, added] = keyword_line.try_emplace(ascii_lowered(word), from.lines.size());
    if (added) {
      from.lines.push_back(word);
      to.lines.push_back(translation);
      ++merged.added;
      continue;
    }
    // A keyword that had no line in `to` has an empty replacement here, which counts as another
    // replacement like any other text.
    std::string& replacement = to.lines[found->second];
    if (replacement == translation) {
      ++merged.known;
    } else if (options.replace) {
      // If the file translates a word several times, the last translation stays.
      replacement = translation;
      ++merged.replaced;
    } else {
      merged.conflicts.push_back(WordConflict{unit.place, found->second + 1, unit.source,
                                              unit.target, shown_term(replacement, options.page)});
    }
  }
  merged.from = std::move(from);
  merged.to = std::move(to);
  return merged;
}

int import_tbx(const std::string& glossary, const std::string& from, const std::string& to,
               const FormatOptions& options) {
  if (refuses_overwrite(glossary, from, to)) return EXIT_TROUBLE;
  FilePtr file = open_input_file(glossary.c_str());
  if (!file) {
    write_diagnostic(glossary, open_failure_reason(errno));
    return EXIT_TROUBLE;
  }
  // The existing dictionaries are not read: what is written holds this glossary's pairs and
  // nothing else.
  const TbxGlossary read = read_tbx(file.get(), options.languages);
  if (!read.fault.reason.empty()) {
    // A read error has no place in the XML to point at, so it is reported under the file's name
    // alone and gives EXIT_TROUBLE; faulty XML is reported with line and column and gives
    // EXIT_FOUND.
    write_diagnostic(read.fault.read_error
                         ? glossary
                         : at_place(glossary, {read.fault.place.line, read.fault.place.column}),
                     read.fault.read_error ? read.fault.reason
                                           : localized_format("error: %s", {read.fault.reason}));
    write_diagnostic(glossary, localized("nothing written"));
    return read.fault.read_error ? EXIT_TROUBLE : EXIT_FOUND;
  }
  if (read.languages_chosen) {
    write_diagnostic(glossary,
                     localized_format("note: terms in '%s' become keywords, in '%s' replacements "
                                      "(say --from-lang and --to-lang to choose)",
                                      {read.languages.from, read.languages.to}));
  }
  for (const PlacedMessage& note : read.notes) {
    write_diagnostic(at_place(glossary, note.place), note.text);
  }
  DictionaryTexts texts = dictionary_texts(read.pairs, options.page);
  for (const PlacedMessage& fault : texts.faults) {
    write_diagnostic(at_place(glossary, fault.place), localized_format("error: %s", {fault.text}));
  }
  if (texts.faults.empty() && read.pairs.empty())
    write_diagnostic(glossary, localized("error: holds no term pair"));
  // One faulty term stops the whole import: its side lacks a line, and every later pair would be
  // shifted against the other dictionary. A glossary without pairs stops it too, or both
  // dictionaries would be emptied.
  if (!texts.faults.empty() || read.pairs.empty()) {
    write_diagnostic(glossary, localized("nothing written"));
    return EXIT_FOUND;
  }
  std::vector<WrittenFile> files;
  files.push_back(WrittenFile{from, std::move(texts.from), true});
  files.push_back(WrittenFile{to, std::move(texts.to), true});
  return write_files(files) ? 0 : EXIT_TROUBLE;
}

// Any format other than po is read as XLIFF, so csv and tbx must have been dealt with before.
// Nothing is written until the file, both dictionaries and the merge have passed.
int import_translated_words(GlossaryFormat format, const std::string& file, const std::string& from,
                            const std::string& to, const FormatOptions& options) {
  if (refuses_overwrite(file, from, to)) return EXIT_TROUBLE;
  TranslationFile read;
  if (format == GlossaryFormat::po) {
    std::string bytes;
    if (!read_whole(file, bytes)) return EXIT_TROUBLE;
    read = read_po(bytes);
  } else {
    FilePtr input = open_input_file(file.c_str());
    if (!input) {
      write_diagnostic(file, open_failure_reason(errno));
      return EXIT_TROUBLE;
    }
    read = read_xliff(input.get());
  }
  if (!read.fault.empty()) {
    write_diagnostic(at_place(file, read.fault_place), localized_format("error: %s", {read.fault}));
    write_diagnostic(file, localized("nothing written"));
    return EXIT_FOUND;
  }
  DictionaryLines from_lines;
  DictionaryLines to_lines;
  // A dictionary not yet there counts as empty, so a first import can create the pair.
  if (!read_existing_dictionary(from, from_lines) || !read_existing_dictionary(to, to_lines)) {
    return EXIT_TROUBLE;
  }
  MergedWords merged =
      merge_translations(std::move(from_lines), std::move(to_lines), read.units, options);
  for (const PlacedMessage& fault : merged.faults) {
    write_diagnostic(at_place(file, fault.place), localized_format("error: %s", {fault.text}));
  }
  // Each conflict gives two messages: one at the word in the translation file, one at the
  // keyword's line in the `from` dictionary, so that both places can be found.
  for (const WordConflict& conflict : merged.conflicts) {
    write_diagnostic(at_place(file, conflict.place),
                     localized_format("error: '%s' translated as '%s' is a keyword already",
                                      {conflict.word, conflict.translation}));
    write_diagnostic(from + ":" + std::to_string(conflict.line),
                     localized_format("note: the keyword replaced by '%s' (say --replace to "
                                      "take the new translation)",
                                      {conflict.replacement}));
  }
  // Units left out do not stop the import. With 2 empty and 1 fuzzy the text reads "2 words
  // without a translation and 1 fuzzy one".
  if (merged.empty + merged.fuzzy > 0) {
    std::string left_out;
    if (merged.empty > 0) {
      left_out = fill_format(localized_count("%s word without a translation",
                                             "%s words without a translation", merged.empty),
                             {std::to_string(merged.empty)});
    }
    if (merged.empty > 0 && merged.fuzzy > 0) left_out += localized(" and ");
    if (merged.fuzzy > 0) {
      left_out += fill_format(localized_count("%s fuzzy one", "%s fuzzy ones", merged.fuzzy),
                              {std::to_string(merged.fuzzy)});
    }
    write_diagnostic(file, localized_format("note: %s left out", {left_out}));
  }
  // All or nothing: a single conflict keeps the good words out as well, and the run can be
  // repeated once it is settled.
  if (!merged.faults.empty() || !merged.conflicts.empty()) {
    write_diagnostic(file, localized("nothing written"));
    return EXIT_FOUND;
  }
  if (merged.unused_to_lines > 0) {
    write_diagnostic(
        to, fill_format(localized_count("note: %s line after the last keyword's is used by no "
                                        "keyword and dropped",
                                        "note: %s lines after the last keyword's are used by no "
                                        "keyword and dropped",
                                        merged.unused_to_lines),
                        {std::to_string(merged.unused_to_lines)}));
  }
  // The parts after the first appear only when their counts are not 0, as in "3 words added, 1
  // replacement changed, 2 already there".
  std::string added = fill_format(localized_count("%s word added", "%s words added", merged.added),
                                  {std::to_string(merged.added)});
  if (merged.replaced > 0) {
    added += fill_format(
        localized_count(", %s replacement changed", ", %s replacements changed", merged.replaced),
        {std::to_string(merged.replaced)});
  }
  if (merged.known > 0) {
    added += localized_format(", %s already there", {std::to_string(merged.known)});
  }
  write_diagnostic(file, added);
  // When no word changed the pair, the files are left untouched and the import still succeeds.
  if (merged.added == 0 && merged.replaced == 0) return 0;
  std::vector<WrittenFile> files;
  files.push_back(WrittenFile{from, joined_lines(merged.from), true});
  files.push_back(WrittenFile{to, joined_lines(merged.to), true});
  return write_files(files) ? 0 : EXIT_TROUBLE;
}

}  // namespace keyswap
