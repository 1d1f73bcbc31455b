// The report as JSON Lines: one object per file, in the list's order, then
// one summary object. Each line is written by one write, so that the lines
// of runs writing to one pipe or file opened for appending never mix.
#pragma once

#include <string>
#include <string_view>

#include "batch_tool/batch_files.h"
#include "batch_tool/batch_job.h"

namespace keyswap {

struct BatchTotals;

// `bytes` as a JSON string, quotes included. Valid UTF-8 is kept as it is;
// every other byte is written \u00XX, the character it is in Latin-1, so
// that any path or reason gives valid JSON. Control characters (C0, DEL,
// C1), '"' and '\' are escaped.
std::string json_string(std::string_view bytes);

// {"type":"file","path":...,"output":...,"status":...,"labels":N,
//  "changed":N,"replacements":N,"over_limit":N,"bytes_in":N,"bytes_out":N,
//  "reason":...} and a line end; output is null for a dry run and reason
// null unless the file failed.
std::string jsonl_file_line(const BatchFile& file, const FileResult& result);

// {"type":"summary","files":N,"translated":N,"unchanged":N,"up_to_date":N,
//  "passed_over":N,"failed":N,"not_done":N,"labels":N,"changed":N,
//  "replacements":N,"over_limit":N,"bytes_in":N,"bytes_out":N,
//  "seconds":S} and a line end.
std::string jsonl_summary_line(const BatchTotals& totals, double seconds);

}  // namespace keyswap
