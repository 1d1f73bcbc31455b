// The page's binding to keyswap's core, called by its worker. Files live in
// the module's in-memory file system: the page writes each input under
// /w (the folder the calls run in, so names are the user's relative paths),
// and every call works on them with the very functions keyswap-batch and
// keyswap-dict run: a translation through run_batch_job, the figures
// through keyswap-dict's coverage, each label's before and after through
// its walk, a glossary through its import command. A call returns JSON,
// valid until the next call.
//
// The one thing of the page's own is a change declined: the output of a
// file with declined replacements is keyswap-batch's output with those
// labels written again, each declined keyword put back as it stood.
#include <emscripten/emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "batch_tool/batch_job.h"
#include "declined_words.h"
#include "dictionary_tool/coverage.h"
#include "dictionary_tool/dictionary_source.h"
#include "dictionary_tool/glossary_command.h"
#include "dictionary_tool/input_files.h"
#include "dictionary_tool/input_walk.h"
#include "dictionary_tool/numbered_dictionary.h"
#include "fatal/diagnostic.h"
#include "fatal/run_failure.h"
#include "worksheet/charset.h"
#include "worksheet/label_body.h"
#include "worksheet/record_format.h"

namespace keyswap {
namespace {

// Where the translations go, as keyswap-batch -o puts them.
constexpr std::string_view OUTPUT_FOLDER = "/o";

// What the page has loaded: the dictionary and the rules every call uses.
struct Session {
  std::unique_ptr<NumberedDictionary> numbered;
  TranslationRules rules{};
  std::string reply;   // the last call's JSON
  std::string output;  // the last file written
  // The last translation's labels and replacements as numbers (see
  // ks_translate), for the page to take without parsing.
  std::vector<std::int32_t> labels;
  std::vector<std::int32_t> replacements;
  // The words the last coverage found untranslated, every change accepted;
  // the declines noted for the words they leave (ks_decline_words), and
  // what each file's declines changed in them; both forgotten with the
  // translation they belong to (forget_declines).
  WordList accepted_words;
  std::map<std::string, std::string> declined_words;
  DeclinedCache declined_cache;
  // The batch the files are translated in, as keyswap-batch -o /o runs
  // one: its output folder and a job's scratch, made afresh for each set of
  // files (ks_start_batch), as the folders they knew are gone.
  struct Batch {
    OutputTree tree{std::string(OUTPUT_FOLDER)};
    JobScratch scratch;
  };
  std::unique_ptr<Batch> batch;
};

Session& session() {
  static Session the_session;
  return the_session;
}

// Another set of files, dictionary or rules: the declines noted and the
// words they changed belong to the translation before.
void forget_declines() {
  session().declined_words.clear();
  session().declined_cache = DeclinedCache{};
}

// JSON strings hold bytes: each byte 0x80-0xFF is the character of that
// number, which the page decodes in the file's own character set, so that
// positions in the text are byte offsets.
void append_json_string(std::string& out, std::string_view bytes) {
  constexpr std::string_view HEX = "0123456789abcdef";
  out += '"';
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7f) {
      out += "\\u00";
      out += HEX[byte >> 4];
      out += HEX[byte & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

void append_field(std::string& out, std::string_view name, std::string_view value) {
  append_json_string(out, name);
  out += ':';
  append_json_string(out, value);
}

void append_number(std::string& out, std::string_view name, std::uint64_t value) {
  append_json_string(out, name);
  out += ':';
  out += std::to_string(value);
}

const char* reply(std::string json) {
  session().reply = std::move(json);
  return session().reply.c_str();
}

const char* failure_reply(std::string_view reason) {
  std::string json = "{\"ok\":false,";
  append_field(json, "error", reason);
  return reply(json + "}");
}

// Runs `call` and takes the failure it raises, so that a failure deep in
// a walk becomes the call's answer instead of ending the module: a reply
// saying why, or `failed` for a call that answers with bytes.
template <class Call>
const char* guarded(Call call, bool answers_bytes = false) {
  std::string reason;
  try {
    return call();
  } catch (const RunFailure& failure) {
    reason = failure.reason.empty() ? failure.text : failure.reason;
  } catch (const std::bad_alloc&) {
    reason = "Out of memory";
  }
  const char* answer = failure_reply(reason);
  return answers_bytes ? nullptr : answer;
}

// Reads the dictionary pair as keyswap-dict reads it, with its refusals.
std::string load_pair(const std::string& from_name, const std::string& to_name,
                      NumberedDictionary& numbered) {
  DictionarySource from_source;
  DictionarySource to_source;
  if (!open_dictionary_source(from_name, from_source).empty()) {
    return from_name + ": " + from_source.fault;
  }
  if (!open_dictionary_source(to_name, to_source).empty()) return to_name + ": " + to_source.fault;
  std::string from_text;
  std::string to_text;
  if (!read_source_text(from_source, from_text)) return from_name + ": " + from_source.fault;
  if (!read_source_text(to_source, to_text)) return to_name + ": " + to_source.fault;
  const FilePtr from = memory_stream(from_text);
  const FilePtr to = memory_stream(to_text);
  if (!from || !to) return "cannot be read";
  try {
    load_numbered_dictionary(numbered, from.get(), to.get());
  } catch (const RunFailure& failure) {
    return failure.reason.empty() ? failure.text : failure.reason;
  }
  return "";
}

// The keywords in dictionary-line order: the entry's number (as
// replacements name it), its line, the keyword and its replacement.
std::string keyword_table(const NumberedDictionary& numbered) {
  std::string json = "[";
  const std::vector<std::size_t> order = entries_in_line_order(numbered);
  const Dictionary& dictionary = numbered.dictionary;
  for (const std::size_t entry : order) {
    if (json.size() > 1) json += ',';
    const DictEntry& pair = dictionary.entries[entry];
    json += '[' + std::to_string(entry) + ',' + std::to_string(numbered.line_of_entry[entry]) + ',';
    append_json_string(json, pair.from_word);
    json += ',';
    append_json_string(json, pair.keeps_occurrence ? std::string_view{} : pair.to_word);
    json += ']';
  }
  return json + "]";
}

// A label as the page shows it and as a declined change rewrites it.
struct SeenLabel {
  std::uint64_t number = 0;
  std::string before;
  std::string after;
  std::vector<Replacement> replacements;
  bool long_label = false;
};

// Walks a worksheet as keyswap-dict's preview does and keeps the labels
// that change or grow past their limit; those of `only` when it is given.
std::string walk_labels(const std::string& name, std::vector<SeenLabel>& labels, std::size_t& limit,
                        bool& code_page, const std::set<std::uint64_t>* only = nullptr) {
  InputWalk walk;
  walk.rules = session().rules;
  std::string fault = open_input_walk(name, walk);
  if (!fault.empty()) return fault;
  limit = walk.settings.max_label_length;
  code_page = walk.settings.convert_charset;
  TranslatedText text;
  while (next_translated_text(walk, session().numbered->search, text)) {
    const bool long_label = text.after.size() > limit;
    if (only != nullptr ? !only->contains(text.number)
                        : !text.changed && !long_label && text.replacements.empty()) {
      continue;
    }
    labels.push_back(SeenLabel{text.number,
                               std::string(text.before),
                               std::string(text.after),
                               {text.replacements.begin(), text.replacements.end()},
                               long_label});
  }
  return walk.fault;
}

// How many bytes the translation wrote for a replacement: its to-word, or
// the occurrence itself for a keyword without a to-line (case kept or not,
// the length is the same).
std::size_t written_length(const Replacement& made) {
  const DictEntry& entry = session().numbered->dictionary.entries[made.entry];
  return entry.keeps_occurrence ? made.length : entry.to_word.size();
}

// The text of a label with the replacements numbered in `declined` undone:
// each such keyword as it stood in `before`, every other byte as the
// translation wrote it in `after` (the bytes between replacements are the
// same in both). Empty `ok` when the texts do not fit together.
std::string with_declined(const SeenLabel& label, const std::set<std::uint32_t>& declined,
                          bool& ok) {
  std::string text;
  std::size_t in_before = 0;
  std::size_t in_after = 0;
  ok = false;
  for (std::uint32_t i = 0; i < label.replacements.size(); ++i) {
    const Replacement& made = label.replacements[i];
    if (made.start < in_before || made.start + made.length > label.before.size()) return text;
    const std::size_t kept = made.start - in_before;
    const std::size_t written = written_length(made);
    if (in_after + kept + written > label.after.size()) return text;
    text.append(label.after, in_after, kept);
    in_after += kept;
    if (declined.contains(i)) {
      text.append(label.before, made.start, made.length);
    } else {
      text.append(label.after, in_after, written);
    }
    in_after += written;
    in_before = made.start + made.length;
  }
  ok = label.after.size() - in_after == label.before.size() - in_before;
  text.append(label.after, in_after);
  return text;
}

// Record headers read from a worksheet in memory.
std::uint16_t word_at(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

void append_word(std::string& out, std::size_t value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
}

// `translated` (keyswap-batch's output for `input`) with the labels of
// `rewritten` (by their number among the label records) written anew from
// the input's record and their text. Both walks see the same records in the
// same order; only labels differ. Empty when a label would pass the largest
// record, as a translation fails then.
std::string rewrite_labels(std::string_view input, std::string_view translated,
                           std::uint16_t label_type,
                           const std::map<std::uint64_t, std::string>& rewritten,
                           std::string& fault) {
  std::string out;
  out.reserve(translated.size());
  std::size_t at_in = 0;
  std::size_t at_out = 0;
  std::uint64_t label = 0;
  while (at_in + RECORD_HEADER_SIZE <= input.size() &&
         at_out + RECORD_HEADER_SIZE <= translated.size()) {
    const std::uint16_t type = word_at(input, at_in);
    const std::size_t in_length = word_at(input, at_in + 2);
    const std::size_t out_length = word_at(translated, at_out + 2);
    const auto found = type == label_type ? rewritten.find(label) : rewritten.end();
    if (found != rewritten.end()) {
      const LabelBody body = split_label_body(input.substr(at_in + RECORD_HEADER_SIZE, in_length));
      if (found->second.size() > text_room(body)) {
        fault = "Label too long";
        return {};
      }
      const std::size_t length =
          body.leading.size() + found->second.size() + 1 + body.trailing.size();
      append_word(out, type);
      append_word(out, length);
      out.append(body.leading).append(found->second) += '\0';
      out.append(body.trailing);
    } else {
      out.append(translated, at_out, RECORD_HEADER_SIZE + out_length);
    }
    if (type == label_type) ++label;
    at_in += RECORD_HEADER_SIZE + in_length;
    at_out += RECORD_HEADER_SIZE + out_length;
  }
  out.append(translated.substr(std::min(at_out, translated.size())));
  return out;
}

// The places (record, cell) of the labels kept, from a pass over the
// worksheet's headers.
std::vector<LabelPlace> places_of(const std::string& name, std::uint16_t label_type,
                                  const std::vector<SeenLabel>& labels) {
  std::vector<std::uint64_t> ordinals;
  ordinals.reserve(labels.size());
  for (const SeenLabel& label : labels) ordinals.push_back(label.number);
  const FilePtr in = open_input_file(name.c_str());
  if (!in || ordinals.empty()) return {};
  return label_places(in.get(), label_type, ordinals);
}

const char* outcome_name(FileOutcome outcome) {
  switch (outcome) {
    // The page writes every translation into a folder of its own and
    // asks for no update check, so a file is translated or passed over.
    case FileOutcome::translated:
    case FileOutcome::unchanged: return "translated";
    case FileOutcome::passed_over:
    case FileOutcome::up_to_date: return "passed_over";
    case FileOutcome::failed: return "failed";
    case FileOutcome::not_done: break;
  }
  return "not_done";
}

std::string output_name(const std::string& name) { return std::string(OUTPUT_FOLDER) + "/" + name; }

std::string read_whole(const std::string& name) {
  std::string bytes;
  const FilePtr in = open_input_file(name.c_str());
  if (!in) return bytes;
  std::array<char, 1 << 16> block{};
  for (std::size_t got = 0; (got = std::fread(block.data(), 1, block.size(), in.get())) > 0;) {
    bytes.append(block.data(), got);
  }
  return bytes;
}

}  // namespace
}  // namespace keyswap

using namespace keyswap;

extern "C" {

// Called once before anything else: the program the messages name, the
// folders the calls use, and a file mode mask as a desktop's, so that the
// files written can be read back.
EMSCRIPTEN_KEEPALIVE void ks_start() {
  // The messages the page shows are keyswap-dict's (a glossary's faults).
  set_diagnostic_program("keyswap-dict");
  ::umask(022);
  ::mkdir("/w", 0777);
  ::mkdir("/o", 0777);
  ::mkdir("/d", 0777);
  ::chdir("/w");
}

// Starts a new set of files, before the page empties /w and /o and writes
// the files anew: the last batch's folders are let go of.
EMSCRIPTEN_KEEPALIVE void ks_start_batch() {
  session().batch.reset();
  session().batch = std::make_unique<Session::Batch>();
  forget_declines();
}

EMSCRIPTEN_KEEPALIVE void ks_set_rules(int keep_case, int skip_quoted) {
  session().rules = TranslationRules{keep_case != 0, skip_quoted != 0};
  forget_declines();
}

// Loads the dictionary pair from the files FROM and TO: {"ok", "keywords"}
// or {"ok": false, "error"}.
EMSCRIPTEN_KEEPALIVE const char* ks_load_pair(const char* from, const char* to) {
  return guarded([&]() -> const char* {
    auto numbered = std::make_unique<NumberedDictionary>();
    const std::string fault = load_pair(from, to, *numbered);
    if (!fault.empty()) return failure_reply(fault);
    session().numbered = std::move(numbered);
    forget_declines();
    return reply("{\"ok\":true,\"keywords\":" + keyword_table(*session().numbered) + "}");
  });
}

// Runs `keyswap-dict import --charset=CHARSET [HEADER] GLOSSARY FROM TO`
// (CHARSET 850, 437, 1252 or none; HEADER "--header", "--no-header" or
// empty for the import's own rule); its messages go to standard error, its
// status is returned.
EMSCRIPTEN_KEEPALIVE int ks_import(const char* glossary, const char* from, const char* to,
                                   const char* charset, const char* header) {
  ::unlink(from);
  ::unlink(to);
  std::vector<std::string> arguments = {"import", std::string("--charset=") + charset};
  if (*header != '\0') arguments.emplace_back(header);
  arguments.insert(arguments.end(), {glossary, from, to});
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return import_command(static_cast<int>(arguments.size()), argv.data());
}

// Translates the worksheet NAME as keyswap-batch does into /o/NAME, and
// says what it met: the outcome and its reason, the figures, and each label
// that changes or passes its limit, with its place, before and after and
// its replacements ([start, keyword length, entry, length written]).
EMSCRIPTEN_KEEPALIVE const char* ks_translate(const char* name) {
  return guarded([&]() -> const char* {
    Session& state = session();
    if (!state.numbered) return failure_reply("no dictionary");
    if (!state.batch) ks_start_batch();
    static const std::atomic<bool> never_stop{false};
    const BatchSetting setting{.mode = BatchMode::output_dir,
                               .text = false,
                               .rules = state.rules,
                               .search = &state.numbered->search,
                               .tree = &state.batch->tree,
                               .stop = &never_stop};
    BatchFile file;
    file.input = name;
    file.output = output_name(name);
    file.exists = true;
    const FileResult result = run_batch_job(setting, file, state.batch->scratch);
    std::string json = "{\"ok\":true,";
    append_field(json, "state", outcome_name(result.outcome));
    json += ',';
    append_field(json, "error", result.error);
    json += ',';
    append_number(json, "labels", result.counts.labels);
    json += ',';
    append_number(json, "changed", result.counts.labels_changed);
    json += ',';
    append_number(json, "replacements", result.counts.replacements);
    state.labels.clear();
    state.replacements.clear();
    if (result.outcome == FileOutcome::translated) {
      std::vector<SeenLabel> labels;
      std::size_t limit = 0;
      bool code_page = false;
      const std::string fault = walk_labels(name, labels, limit, code_page);
      const std::uint16_t label_type = code_page ? LABEL_RECORD_TYPE_V4 : LABEL_RECORD_TYPE_OTHER;
      const std::vector<LabelPlace> places = places_of(name, label_type, labels);
      json += ',';
      append_number(json, "limit", limit);
      json += ",\"codePage850\":";
      json += code_page ? "true" : "false";
      json += ',';
      append_field(json, "walkFault", fault);
      for (std::size_t i = 0; i < labels.size(); ++i) {
        const SeenLabel& label = labels[i];
        const LabelPlace place = i < places.size() ? places[i] : LabelPlace{};
        state.labels.insert(
            state.labels.end(),
            {static_cast<std::int32_t>(label.number), static_cast<std::int32_t>(place.record),
             place.has_cell ? place.column : -1, place.has_cell ? place.row : -1,
             static_cast<std::int32_t>(label.before.size())});
        std::size_t in_after = 0;
        std::size_t in_before = 0;
        for (const Replacement& made : label.replacements) {
          in_after += made.start - in_before;
          const std::size_t written = written_length(made);
          const bool same =
              label.after.compare(in_after, written, label.before, made.start, made.length) == 0;
          state.replacements.insert(
              state.replacements.end(),
              {static_cast<std::int32_t>(i), static_cast<std::int32_t>(made.start),
               static_cast<std::int32_t>(made.length), static_cast<std::int32_t>(made.entry),
               static_cast<std::int32_t>(written), same ? 1 : 0});
          in_after += written;
          in_before = made.start + made.length;
        }
      }
    }
    return reply(json + "}");
  });
}

// keyswap-dict coverage --tsv over the worksheets NAMES (one a line).
EMSCRIPTEN_KEEPALIVE const char* ks_coverage(const char* names) {
  return guarded([&]() -> const char* {
    Session& state = session();
    if (!state.numbered) return failure_reply("no dictionary");
    Coverage coverage = start_coverage(*state.numbered);
    std::string_view list = names;
    while (!list.empty()) {
      const std::size_t end = std::min(list.find('\n'), list.size());
      if (end > 0)
        cover_input(coverage, *state.numbered, std::string(list.substr(0, end)), state.rules);
      list.remove_prefix(std::min(end + 1, list.size()));
    }
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = ::open_memstream(&buffer, &size);
    if (out == nullptr) return failure_reply("out of memory");
    write_coverage(out, coverage, *state.numbered, true);
    std::fclose(out);
    state.accepted_words = words_by_frequency(coverage.uncovered);
    forget_declines();
    std::string json = "{\"ok\":true,";
    append_field(json, "tsv", std::string_view(buffer, size));
    std::free(buffer);
    return reply(json + "}");
  });
}

// The translated bytes of NAME with the changes DECLINED put back (see
// parse_declined); the size in ks_output_size. Null when it cannot be
// written, with the reason in ks_reply.
EMSCRIPTEN_KEEPALIVE const char* ks_write(const char* name, const char* declined_text) {
  return guarded(
      [&]() -> const char* {
        Session& state = session();
        state.output = read_whole(output_name(name));
        const auto declined = parse_declined(declined_text);
        if (declined.empty()) return state.output.data();
        std::set<std::uint64_t> numbers;
        for (const auto& [number, replacements] : declined) numbers.insert(number);
        std::vector<SeenLabel> labels;
        std::size_t limit = 0;
        bool code_page = false;
        const std::string fault = walk_labels(name, labels, limit, code_page, &numbers);
        if (!fault.empty()) {
          failure_reply(fault);
          return nullptr;
        }
        std::map<std::uint64_t, std::string> rewritten;
        for (const SeenLabel& label : labels) {
          bool ok = false;
          rewritten[label.number] = with_declined(label, declined.at(label.number), ok);
          if (!ok) {
            failure_reply("the translation of label " + std::to_string(label.number) +
                          " does not match its replacements");
            return nullptr;
          }
        }
        std::string problem;
        const std::string input = read_whole(name);
        state.output = rewrite_labels(input, state.output,
                                      code_page ? LABEL_RECORD_TYPE_V4 : LABEL_RECORD_TYPE_OTHER,
                                      rewritten, problem);
        if (!problem.empty()) {
          failure_reply(problem);
          return nullptr;
        }
        return state.output.data();
      },
      true);
}

// The last translation's labels that change or pass their limit, five
// numbers each: the label's number, its record, its cell's column and row
// (-1 without a cell), the length of its text; and their replacements, six
// numbers each: the label's place among those, the keyword's start and
// length in the text, the dictionary entry, the bytes written for it, and
// 1 where those are the keyword's own bytes (the label does not change
// for it).
EMSCRIPTEN_KEEPALIVE const std::int32_t* ks_labels() { return session().labels.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t ks_labels_size() { return session().labels.size(); }
EMSCRIPTEN_KEEPALIVE const std::int32_t* ks_replacements() { return session().replacements.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t ks_replacements_size() { return session().replacements.size(); }

// The texts of the worksheet NAME's labels that change or pass their limit,
// before and after, in the order ks_translate gave them: [[before, after]].
EMSCRIPTEN_KEEPALIVE const char* ks_label_texts(const char* name) {
  return guarded([&]() -> const char* {
    if (!session().numbered) return failure_reply("no dictionary");
    std::vector<SeenLabel> labels;
    std::size_t limit = 0;
    bool code_page = false;
    const std::string fault = walk_labels(name, labels, limit, code_page);
    if (!fault.empty()) return failure_reply(fault);
    std::string json = "{\"ok\":true,\"texts\":[";
    for (std::size_t i = 0; i < labels.size(); ++i) {
      if (i > 0) json += ',';
      json += '[';
      append_json_string(json, labels[i].before);
      json += ',';
      append_json_string(json, labels[i].after);
      json += ']';
    }
    return reply(json + "]}");
  });
}

// Notes the changes DECLINED (see parse_declined) in the worksheet NAME for
// ks_untranslated_words, in place of those noted for it before; none (an
// empty DECLINED) forgets it. The notes stay until the next translation, so
// the page sends only the files whose declines changed, and a worksheet
// whose declines did not change is not walked again.
EMSCRIPTEN_KEEPALIVE void ks_decline_words(const char* name, const char* declined_text) {
  if (*declined_text == '\0')
    session().declined_words.erase(name);
  else
    session().declined_words[name] = declined_text;
}

// The words no keyword covers once the declines noted are made, as
// keyswap-dict coverage counts them: {"ok", "words": [[word, count]],
// "faults"}, words in UTF-8 (a byte a character), the most frequent first.
EMSCRIPTEN_KEEPALIVE const char* ks_untranslated_words() {
  return guarded([&]() -> const char* {
    Session& state = session();
    if (!state.numbered) return failure_reply("no dictionary");
    std::vector<std::string> faults;
    const WordList words = words_with_declined(*state.numbered, state.rules, state.accepted_words,
                                               state.declined_words, state.declined_cache, faults);
    std::string json = "{\"ok\":true,\"words\":[";
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (i > 0) json += ',';
      json += '[';
      append_json_string(json, words[i].first);
      json += ',' + std::to_string(words[i].second) + ']';
    }
    json += "],\"faults\":[";
    for (std::size_t i = 0; i < faults.size(); ++i) {
      if (i > 0) json += ',';
      append_json_string(json, faults[i]);
    }
    return reply(json + "]}");
  });
}

EMSCRIPTEN_KEEPALIVE std::size_t ks_output_size() { return session().output.size(); }

EMSCRIPTEN_KEEPALIVE const char* ks_reply() { return session().reply.c_str(); }

}  // extern "C"
