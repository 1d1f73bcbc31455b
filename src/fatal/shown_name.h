// File names as diagnostic lines show them. A name is the user's bytes, and
// a terminal acts on some of them: an escape sequence may set the window's
// title or clear the screen, a line end forges a line of its own. Names that
// hold such bytes are written as a POSIX shell with $'...' reads them back
// (the form `ls --quoting-style=shell-escape` gives), so that the name can
// still be pasted into a command; every other name is shown as it stands.
#pragma once

#include <string>
#include <string_view>

namespace keyswap {

// Whether every byte of `text` is part of a printable UTF-8 character: no
// C0 or C1 control, no DEL, no line or paragraph separator, no byte that is
// not UTF-8.
bool is_printable_text(std::string_view text);

// How many of the first bytes of `text` are printable characters; allocates
// nothing.
std::size_t printable_prefix(std::string_view text);

// `name` as the subject of a line: as it stands when printable, otherwise
// quoted for the shell: "a\033b" gives 'a'$'\033''b'.
std::string shown_name(std::string_view name);

// `name` inside a sentence: between single quotes when printable ('x.wsf'),
// otherwise quoted for the shell as shown_name quotes it. An empty name is ''.
std::string quoted_name(std::string_view name);

// `text` with each run of characters that a terminal acts on (C0 and C1
// controls, DEL, the line and paragraph separators) written as $'...', for
// a line whose text may carry bytes of a name or a file. Other bytes stay
// as they are, those of a message in another character set among them.
std::string escaped_text(std::string_view text);

}  // namespace keyswap
