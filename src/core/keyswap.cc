/*
 * Wraps dictionary loading, search building, translation, listing and coverage in calls that
 * return a status. Input in memory is read through a stream over its bytes, so it takes the same
 * path as a caller's open stream, and output goes through a buffered stream to the caller's sink.
 * Worksheet and text translation share one routine, which classifies a worksheet before it opens
 * the output, runs translate_stream and then flushes. Coverage is a worksheet translation whose
 * sink measures labels instead of keeping them.
 */
#include "core/keyswap.h"

#include <array>
#include <new>
#include <string>
#include <utility>

#include "catalogue/catalogue.h"
#include "core/dictionary_files.h"
#include "core/label_limits.h"
#include "core/memory_stream.h"
#include "core/worksheet_input.h"
#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"
#include "fatal/run_failure.h"
#include "i18n/localized.h"
#include "platform/file.h"
#include "platform/text_reader.h"

namespace keyswap {

namespace {

constexpr std::string_view OUTPUT_NAME = "output";

// Runs `work`, which may raise a failure or run out of memory, and gives
// its failure as a value.
template <typename Work>
Status guarded(Work&& work) {
  // Running out of memory is raised again as a failure inside failure_of, so both kinds of error
  // come out as one value.
  return Status{failure_of([&] {
    try {
      std::forward<Work>(work)();
    } catch (const std::bad_alloc&) {
      raise_failure(OUT_OF_MEMORY);
    }
  })};
}

Status failed(std::string_view text) {
  RunFailure failure;
  failure.text = text;
  return Status{std::move(failure)};
}

Status refused(std::string subject, std::string reason) {
  return Status{RunFailure{.text = {},
                           .subject = std::move(subject),
                           .reason = std::move(reason),
                           .lines = FailureLines::subject_and_reason,
                           .message = MSG_NO_FILE}};
}

// The roles of a pair's two files, as their failures name them.
constexpr std::array<const char*, 2> DICTIONARY_ROLES = {to_localize("from dictionary"),
                                                         to_localize("to dictionary")};

// Loads a dictionary pair, each file opened by `open(i, status)` (0 the
// from, 1 the to dictionary): its stream, owned, or a null owner with
// `status` saying why it did not open. Each file is opened and then looked
// at before the next is opened, so the failure told is the first in the
// pair's order, whatever the files are read from.
template <typename Open>
LoadedDictionary load_dictionary_pair(const std::array<const char*, 2>& names, Open open) {
  LoadedDictionary loaded;
  // The owner type is whatever `open` returns, so one loader serves memory streams and files. The
  // owners live until the return, as the readers draw on their streams during load_dictionary.
  std::array<decltype(open(std::size_t{0}, loaded.status)), 2> streams;
  std::array<TextReader, 2> readers;
  for (std::size_t i = 0; i < 2; ++i) {
    streams[i] = open(i, loaded.status);
    if (!streams[i]) return loaded;
    if (auto refusal =
            start_dictionary_reader(streams[i].get(), names[i], DICTIONARY_ROLES[i], readers[i])) {
      loaded.status = refused(std::move(refusal->subject), std::move(refusal->reason));
      return loaded;
    }
  }
  // Filled on the heap and handed over only on success. Moving the owner leaves the dictionary at
  // its address, so entries that view its texts stay valid; a failure leaves the caller a null
  // pointer.
  auto dictionary = std::make_unique<Dictionary>();
  loaded.status.failure = load_dictionary(*dictionary, readers[0], readers[1]);
  if (loaded.status.ok()) loaded.dictionary = std::move(dictionary);
  return loaded;
}

// The stream an input is read through: the caller's, or one over its bytes.
struct InputStream {
  OwnedStream own;
  std::FILE* stream = nullptr;
  std::uint64_t size_hint = UNKNOWN_SIZE;
};

InputStream open_input(const Input& input) {
  InputStream opened;
  // A given stream wins over `bytes` and stays the caller's: `own` is left empty, so it is not
  // closed here, and the size stays UNKNOWN_SIZE.
  if (input.stream != nullptr) {
    opened.stream = input.stream;
    return opened;
  }
  opened.own = open_bytes_stream(input.bytes);
  opened.stream = opened.own.get();
  opened.size_hint = input.bytes.size();
  return opened;
}

// A sink that counts what passes through it on the way to `sink`.
struct CountedSink {
  const ByteSink& sink;
  std::uint64_t bytes = 0;
  // The function returned holds `this`, so the CountedSink must stay in place and outlive it. A
  // refused piece is not added: with 100 bytes taken and the next 50 refused, `bytes` is 100.
  ByteSink function() {
    return [this](std::string_view piece) {
      if (!sink(piece)) return false;
      bytes += piece.size();
      return true;
    };
  }
};

Translation translate_input(const SearchEngine& search, const Input& input, const ByteSink& output,
                            const TranslationRules& rules, TranslationKind kind) {
  Translation result;
  InputStream in = open_input(input);
  if (in.stream == nullptr) {
    result.status = failed(OUT_OF_MEMORY);
    return result;
  }
  FileJob job;
  job.kind = kind;
  job.in = in.stream;
  job.in_name = input.name;
  job.out_name = OUTPUT_NAME;
  job.size_hint = in.size_hint;
  job.rules = rules;
  if (kind == TranslationKind::worksheet) {
    // A refusal returns before the output stream exists, so the sink is not called at all for a
    // worksheet that is refused here.
    WorksheetInput sheet = classify_worksheet_input(in.stream, input.name);
    if (sheet.refusal) {
      result.status.failure = std::move(sheet.refusal);
      return result;
    }
    job.settings = sheet.settings;
  }
  // `counted` and `counting` are declared before `out` so that they are destroyed after it: the
  // stream keeps a pointer to `counting`, and closing it can still push buffered bytes through.
  CountedSink counted{output};
  const ByteSink counting = counted.function();
  OwnedStream out = open_sink_stream(counting);
  if (!out) {
    result.status = failed(OUT_OF_MEMORY);
    return result;
  }
  job.out = out.get();
  SearchScratch scratch;
  FileTranslation done = translate_stream(job, search, scratch);
  // translate_stream leaves the last bytes in the stream's buffer, so a sink may refuse them only
  // here. An earlier failure is kept and the flush skipped, since the first cause is the one to
  // report.
  if (!done.failure && std::fflush(out.get()) != 0) {
    done.failure = RunFailure{.text = std::string(FILE_WRITE_ERROR),
                              .subject = file_failure("write", "output", OUTPUT_NAME),
                              .reason = system_reason(errno),
                              .lines = FailureLines::subject_and_reason};
  }
  result.status.failure = std::move(done.failure);
  result.counts = done.counts;
  // Replaces the figure taken from stream positions, as the sink's stream is opened without a seek
  // function.
  result.counts.bytes_out = counted.bytes;
  return result;
}

}  // namespace

std::string failure_line(const RunFailure& failure) {
  switch (failure.lines) {
    case FailureLines::none: return {};
    case FailureLines::reason: return failure.reason;
    case FailureLines::subject_and_reason:
      // An empty subject is shown as a pair of quotes, so the line never starts with a bare colon:
      // '': REASON.
      return (failure.subject.empty() ? std::string("''") : failure.subject) + ": " +
             failure.reason;
  }
  return {};
}

ByteSink append_to(std::string& out) {
  // Holds a reference to `out`, which must outlive the sink.
  return [&out](std::string_view bytes) {
    out.append(bytes);
    return true;
  };
}

ByteSink discard_output() {
  return [](std::string_view) { return true; };
}

LoadedDictionary load_dictionary_bytes(std::string_view from, std::string_view to,
                                       std::string_view from_name, std::string_view to_name) {
  // Copied because a string_view need not end in NUL, while the loader takes C strings. The copies
  // last through the whole load.
  const std::array<std::string, 2> names = {std::string(from_name), std::string(to_name)};
  const std::array<std::string_view, 2> bytes = {from, to};
  return load_dictionary_pair({names[0].c_str(), names[1].c_str()},
                              [&](std::size_t i, Status& status) {
                                OwnedStream stream = open_bytes_stream(bytes[i]);
                                if (!stream) status = failed(ENTRY_ALLOCATION_FAILURE);
                                return stream;
                              });
}

LoadedDictionary load_dictionary_files(const char* from_name, const char* to_name) {
  const std::array<const char*, 2> names = {from_name, to_name};
  return load_dictionary_pair(names, [&](std::size_t i, Status& status) {
    FilePtr file;
    // A refusal comes with a null `file`, which makes the loader stop and return the status set
    // here.
    if (auto refusal = open_dictionary_file(names[i], DICTIONARY_ROLES[i], file)) {
      status = refused(std::move(refusal->subject), std::move(refusal->reason));
    }
    return file;
  });
}

void SearchRelease::operator()(SearchEngine* search) const { delete search; }

BuiltSearch build_search_over(const Dictionary& dictionary) {
  BuiltSearch built;
  SearchBuild engine = build_search(dictionary);
  built.status.failure = std::move(engine.failure);
  // The search is moved to the heap only when the build succeeded; otherwise the owner stays null
  // beside the failure.
  if (built.status.ok()) built.search = OwnedSearch(new SearchEngine(std::move(engine.search)));
  return built;
}

Translation translate_worksheet(const SearchEngine& search, const Input& input,
                                const ByteSink& output, const TranslationRules& rules) {
  return translate_input(search, input, output, rules, TranslationKind::worksheet);
}

Translation translate_text(const SearchEngine& search, const Input& input, const ByteSink& output,
                           const TranslationRules& rules) {
  return translate_input(search, input, output, rules, TranslationKind::text);
}

Status list_worksheet_labels(const Input& input, const ByteSink& output) {
  InputStream in = open_input(input);
  if (in.stream == nullptr) return failed(OUT_OF_MEMORY);
  WorksheetInput sheet = classify_worksheet_input(in.stream, input.name);
  if (sheet.refusal) return Status{std::move(sheet.refusal)};
  OwnedStream out = open_sink_stream(output);
  if (!out) return failed(OUT_OF_MEMORY);
  Status status = guarded([&] {
    write_label_listing(in.stream, input.name, sheet.settings, out.get(), OUTPUT_NAME);
    // Flushed inside the guard, so a sink that refuses the last buffered bytes fails the call
    // instead of going unnoticed at close.
    if (std::fflush(out.get()) != 0) {
      raise_failure_about(FILE_WRITE_ERROR, file_failure("write", "listing", OUTPUT_NAME),
                          system_reason(errno));
    }
  });
  return status;
}

Coverage gather_coverage(const SearchEngine& search, const Input& input,
                         const TranslationRules& rules) {
  Coverage coverage;
  // The translated records are read as they pass: each label's text as the
  // translation leaves it, against what the worksheet's program shows.
  LabelLimits limits;
  // Holds `limits` by reference, so the type and limit filled in below, once the worksheet is
  // classified, are in place before the first piece arrives.
  const ByteSink watch = [&](std::string_view bytes) {
    watch_label_limits(limits, bytes, coverage.over_limit);
    return true;
  };
  InputStream in = open_input(input);
  if (in.stream == nullptr) {
    coverage.status = failed(OUT_OF_MEMORY);
    return coverage;
  }
  {
    WorksheetInput sheet = classify_worksheet_input(in.stream, input.name);
    if (sheet.refusal) {
      coverage.status.failure = std::move(sheet.refusal);
      return coverage;
    }
    limits.label_record_type = sheet.settings.label_record_type;
    limits.limit = sheet.settings.max_label_length;
  }
  // Classifying has moved the stream. It goes back to the start and is passed on as a stream, not
  // as bytes, so the translation reads this one instead of opening another.
  std::rewind(in.stream);
  Input rewound;
  rewound.stream = in.stream;
  rewound.name = input.name;
  Translation done = translate_worksheet(search, rewound, watch, rules);
  coverage.status = std::move(done.status);
  coverage.counts = done.counts;
  // The translation saw only a stream and had no size hint; for input in memory the true size is
  // put back here.
  if (in.size_hint != UNKNOWN_SIZE) coverage.counts.bytes_in = in.size_hint;
  return coverage;
}

}  // namespace keyswap
