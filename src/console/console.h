// Messages go to standard output, byte for byte, nothing interpreted; on a
// terminal the lines are closed so that the shell's prompt starts afresh.
#pragma once

#include <string_view>

namespace keyswap {

// Writes the bytes of `text` to standard output unchanged: no format
// directive is read and no line end is added.
void write_stdout(std::string_view text);

// When standard output is a terminal and the last byte written to it was not
// a line end, writes one; otherwise writes nothing. Written to a file or a
// pipe, standard output keeps exactly the bytes the runs write.
void end_stdout_line_on_terminal();

// Has end_stdout_line_on_terminal run when the process exits, however it
// exits: runs end through std::exit in several places, and the line end
// must come after the last of their output.
void end_stdout_line_at_exit();

// Flushes standard output, unless it has been closed.
void flush_stdout();

// Flushes and closes standard output; nothing is written to it afterwards.
// Returns false, with errno set, when any text written to it, or the flush,
// or the close failed: a run's messages count as written only once they have
// reached their file.
bool close_stdout();

}  // namespace keyswap
