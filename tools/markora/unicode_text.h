// UTF-8 and UTF-16 as the tool meets them: Windows hands over its command line in UTF-16, and
// everything inside the tool, a value's strings included, is UTF-8.
#ifndef MARKORA_TOOL_UNICODE_TEXT_H
#define MARKORA_TOOL_UNICODE_TEXT_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace markora_tool {

// The length of the well-formed UTF-8 sequence that starts at text[at], with its code point;
// 0 where there is none (a lone continuation byte, a sequence cut short, an overlong form, a
// surrogate, a code point beyond U+10FFFF).
std::size_t utf8SequenceAt(std::string_view text, std::size_t at, char32_t& code_point);

// The UTF-8 form of a UTF-16 text. Nothing where the text holds a surrogate without its pair,
// which has no UTF-8 form: unpaired then tells which unit it is.
std::optional<std::string> utf8FromUtf16(std::u16string_view text, char16_t* unpaired);

// The UTF-16 units of a code point into units: one, or a surrogate pair; returns how many.
std::size_t utf16Units(char32_t code_point, char16_t (&units)[2]);

// The UTF-16 form of a UTF-8 text; a byte outside well-formed UTF-8 becomes U+FFFD.
std::u16string utf16FromUtf8(std::string_view text);

}  // namespace markora_tool

#endif  // MARKORA_TOOL_UNICODE_TEXT_H
