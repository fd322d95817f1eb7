/*
 * Turns bytes of unknown content into text that can be printed or put into JSON. SafeUtf8 and
 * PrintableText read their input as UTF-8, which suits messages and paths; Latin1ToUtf8 and
 * Escaped read each byte as one Latin-1 character, which suits the adapter's answers.
 * PrintableText builds on SafeUtf8 and Escaped on Latin1ToUtf8. No state is kept between calls.
 */
#include "cli/Text.h"

#include <cstdio>

#include "core/TypedText.h"

namespace cli {

std::string SafeUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so two bytes. Zero marks a
        // byte that cannot start a sequence, such as a stray continuation byte.
        std::size_t length = b < 0x80         ? 1
                             : (b >> 5) == 6  ? 2
                             : (b >> 4) == 14 ? 3
                             : (b >> 3) == 30 ? 4
                                              : 0;
        // A sequence cut off by the end of the text is invalid; this test also keeps the loop
        // below from reading past the end.
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) >> 6) == 2;
        if (valid && length == 2)
            valid = b >= 0xC2; // no overlong form
        if (valid && length == 3) {
            const auto c = static_cast<unsigned char>(text[i + 1]);
            valid =
                !(b == 0xE0 && c < 0xA0) && !(b == 0xED && c >= 0xA0); // no overlong, no surrogate
        }
        // F0 90 starts U+10000, the first code point that needs four bytes, and F4 8F leads up to
        // U+10FFFF, the last one there is.
        if (valid && length == 4) {
            const auto c = static_cast<unsigned char>(text[i + 1]);
            valid = b <= 0xF4 && !(b == 0xF0 && c < 0x90) && !(b == 0xF4 && c >= 0x90);
        }
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
            out += escaped;
            // Only the bad byte is consumed, so a valid character right behind it is kept: the
            // byte C3 followed by "(" becomes "\xC3(".
            ++i;
        }
    }
    return out;
}

std::string Latin1ToUtf8(std::string_view text)
{
    return core::ToUtf8(core::FromLatin1(text));
}

std::string Escaped(std::string_view answer)
{
    // One line end at most is dropped: "OK\r\n\r\n" loses its last pair and comes out as "OK\n".
    if (answer.size() >= 2 && answer.substr(answer.size() - 2) == "\r\n")
        answer.remove_suffix(2);
    else if (!answer.empty() && answer.back() == '\n')
        answer.remove_suffix(1);
    std::string out;
    out.reserve(answer.size());
    for (std::size_t i = 0; i < answer.size(); ++i) {
        const auto b = static_cast<unsigned char>(answer[i]);
        // Lines of a several-line answer stay lines.
        if (b == '\r' && i + 1 < answer.size() && answer[i + 1] == '\n') {
            out += '\n';
            ++i;
        } else if (b == '\n' || b == '\t') {
            out.push_back(static_cast<char>(b));
        } else if (b == '\r') {
            out += "\\r";
        } else if (b < 0x20 || b == 0x7F || (b >= 0x80 && b <= 0x9F)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
            out += escaped;
        } else if (b >= 0xA0) {
            // From 0xA0 up Latin-1 has printable characters, which need two bytes in UTF-8: E9
            // becomes C3 A9.
            out += Latin1ToUtf8(answer.substr(i, 1));
        } else {
            out.push_back(static_cast<char>(b));
        }
    }
    return out;
}

std::string PrintableText(std::string_view text)
{
    // Must come first: afterwards any byte from 0x80 up belongs to a valid sequence, so the loop
    // can pass it on and needs to test for ASCII control bytes only.
    const std::string safe = SafeUtf8(text);
    std::string out;
    out.reserve(safe.size());
    for (const char c : safe) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\r') {
            out += "\\r";
        } else if ((b < 0x20 && b != '\t' && b != '\n') || b == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
            out += escaped;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace cli
