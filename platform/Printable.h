// Text from a file as a message shows it: nothing in it can move the cursor,
// clear a console or hide itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kirmel {

// `text` with every byte that does not print as \xNN (upper-case hex): control
// characters, bytes that are not part of a well-formed UTF-8 character, and
// the bytes of a character that shows as nothing (C1 controls, a byte-order
// mark, zero-width blanks and joiners, the marks that turn the direction of
// text, line and paragraph separators).  Whole characters that print stay.
// Longer than `longest` characters, it is cut there and followed by "...".
std::string PrintableText(std::string_view text, std::size_t longest);
// The same, whole: a name on disk or a line from a file as a message shows it.
std::string ShownText(std::string_view text);

}  // namespace kirmel
