// The inputs of coverage, preview and roundtrip as the user names them: files, and
// folders walked as keyswap-batch walks them (every level, in byte order,
// symbolic links inside passed over, not followed; the files that begin
// with two NUL bytes are the worksheets, or with --text every regular file
// is a text file).
#pragma once

#include <string>
#include <vector>

namespace keyswap {

struct ListedInput {
  std::string argument;  // as the walk takes it: a worksheet, or "-NAME" for a text file
  std::string fault;     // a folder that could not be read: why (`argument` names it)
};

// The files `operands` name, in order, each folder replaced by its files.
// "-NAME" names the text file NAME, or the text files of the folder NAME;
// with `text`, every operand names text files.
std::vector<ListedInput> list_inputs(const std::vector<std::string>& operands, bool text);

}  // namespace keyswap
