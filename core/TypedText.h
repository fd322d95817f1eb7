#pragma once

#include <string>
#include <string_view>

// Text between the operator's fields (UTF-16) and the adapter and the core (8-bit).
namespace core {

// The command text as the library takes it: 8-bit Latin-1, each character outside it as one "?"
// (however many code units it takes), without the zero that ends it on the way out.
std::string ToCommandBytes(std::u16string_view text);

// An answer as the operator reads it: each byte is the Latin-1 character of that code.
std::u16string FromLatin1(std::string_view bytes);

// The core's messages and the templates' texts are UTF-8; fields take UTF-16 and give it back.
// A malformed sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view text);
std::string ToUtf8(std::u16string_view text);

} // namespace core
