// `keyswap-dict import` and `export`: a glossary turned into a dictionary
// pair and back. Each takes its own arguments, the command's name first.
#pragma once

namespace keyswap {

// Exit status 0 when the files were written, 1 when the glossary (or a
// dictionary) has terms that cannot be converted (nothing is written then),
// 2 for a usage error or a file that cannot be read or written.
int import_command(int argc, char** argv);
int export_command(int argc, char** argv);

}  // namespace keyswap
