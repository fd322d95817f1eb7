#pragma once

#include <string>
#include <string_view>

namespace cli {

// Text for JSON and for messages: valid UTF-8 stays, any other byte becomes "\xHH", so no
// path or answer can make the output fail.
std::string SafeUtf8(std::string_view text);
// Answers are 8-bit Latin-1 text; JSON strings are UTF-8.
std::string Latin1ToUtf8(std::string_view text);
// An answer for a terminal: its last line end dropped, other control bytes as "\r", "\xHH".
std::string Escaped(std::string_view answer);
// A message for a terminal: valid UTF-8 stays (a path), other bytes and control bytes are shown
// as "\xHH" or "\r", so an answer quoted in a cause cannot act on the terminal.
std::string PrintableText(std::string_view text);

} // namespace cli
