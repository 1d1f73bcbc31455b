#include "dictionary_tool/check_run.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace keyswap {

namespace {

struct CheckOutput {
  std::FILE* out;
  bool quiet;
  std::string from_name;  // as the lines show them
  std::string to_name;
  CheckReport report;
};

void write_finding(CheckOutput& output, const Finding& finding) {
  if (finding.severity != Severity::note) ++output.report.findings;
  if (output.quiet) return;
  static constexpr std::string_view SEVERITY[] = {": error: ", ": warning: ", ": note: "};
  std::string line = finding.file == DictionaryRole::from ? output.from_name : output.to_name;
  line.append(":").append(std::to_string(finding.line));
  line.append(SEVERITY[static_cast<int>(finding.severity)]).append(finding.text) += '\n';
  std::fwrite(line.data(), 1, line.size(), output.out);
}

// Findings that must wait for others that sort before them: quiet, they
// are counted at once and nothing is held.
void hold(CheckOutput& output, std::vector<Finding>& held, Finding finding) {
  if (output.quiet) {
    write_finding(output, finding);
  } else {
    held.push_back(std::move(finding));
  }
}

// One file read line by line: its last line, and how far it got.
struct FileInStep {
  DictionarySource& source;
  DictionaryRole role;
  bool open;  // lines are still being read
  std::string line;
  std::size_t count = 0;  // lines read
  bool failed = false;    // a read failed or the file passed the size limit
};

FileInStep start_file(DictionarySource& source, DictionaryRole role) {
  return FileInStep{source, role, source.fault.empty(), {}, 0, false};
}

// Reads the next line; false once the file has ended (its tail then read,
// and a cut finding made if the 0x1A has bytes behind it).
bool step(FileInStep& file, std::vector<Finding>& cut) {
  if (!file.open) return false;
  const SourceLine got = next_source_line(file.source, file.line);
  if (got == SourceLine::line) {
    ++file.count;
    return true;
  }
  file.open = false;
  TextTail tail;
  if (got == SourceLine::fault || !read_source_tail(file.source, tail)) {
    file.failed = true;
    return false;
  }
  if (tail.any) cut.push_back(cut_finding(file.role, file.source.cut_line, tail.line_ends));
  return false;
}

}  // namespace

CheckReport run_check(DictionarySource& from_source, DictionarySource& to_source,
                      DictionaryCharset charset, bool quiet, std::FILE* out, const ShownText& shown,
                      const ShownText& names) {
  CheckOutput output{
      out, quiet, shown_line(names, from_source.name), shown_line(names, to_source.name), {}};
  FileInStep from = start_file(from_source, DictionaryRole::from);
  FileInStep to = start_file(to_source, DictionaryRole::to);
  const bool pairs = from.open && to.open;
  PairHistory history;
  // The from findings print as they come, until the to dictionary ends
  // first: the error on its first line without a replacement needs the
  // from dictionary's line count, so from then on they wait. The to
  // findings all wait for the from dictionary's.
  bool from_waits = false;
  std::vector<Finding> from_held;
  std::vector<Finding> to_held;
  std::vector<Finding> found;
  std::vector<Finding> from_cut;
  std::vector<Finding> to_cut;
  for (std::size_t line = 1;; ++line) {
    const bool has_from = step(from, from_cut);
    const bool has_to = step(to, to_cut);
    if (!has_from && !has_to) break;
    found.clear();
    if (has_from) {
      check_line(DictionaryRole::from, line, from.line, charset, shown, found);
      if (pairs && !to.failed) {
        const std::string_view to_line = to.line;
        check_pair(history, line, from.line, has_to ? &to_line : nullptr, shown, found);
      }
      if (pairs && !has_to && !to.failed) from_waits = true;
    }
    for (Finding& finding : found) {
      if (from_waits) {
        hold(output, from_held, std::move(finding));
      } else {
        write_finding(output, finding);
      }
    }
    if (has_to) {
      found.clear();
      check_line(DictionaryRole::to, line, to.line, charset, shown, found);
      for (Finding& finding : found) hold(output, to_held, std::move(finding));
    }
  }
  const bool counted = pairs && !from.failed && !to.failed;
  if (counted && from.count > to.count)
    write_finding(output, line_count_finding(from.count, to.count));
  for (const Finding& finding : from_held) write_finding(output, finding);
  for (const Finding& finding : from_cut) write_finding(output, finding);
  if (counted && to.count > from.count) {
    const Finding count = line_count_finding(from.count, to.count);
    const auto at = std::find_if(to_held.begin(), to_held.end(),
                                 [&count](const Finding& held) { return held.line >= count.line; });
    if (output.quiet) {
      write_finding(output, count);
    } else {
      to_held.insert(at, count);
    }
  }
  for (const Finding& finding : to_held) write_finding(output, finding);
  for (const Finding& finding : to_cut) write_finding(output, finding);
  output.report.from_failed = from.failed;
  output.report.to_failed = to.failed;
  return output.report;
}

}  // namespace keyswap
