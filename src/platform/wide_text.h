// Conversions between the UTF-8 that the tool keeps its texts in and the UTF-16 of the Windows API.
//
// Windows file names are sequences of 16-bit units that need not be valid UTF-16: a lone surrogate is allowed.
// Such a unit becomes the three bytes that UTF-8 would give its value (the WTF-8 form) and comes back as the
// same unit, so every name that a search yields can be opened again. Bytes that are no UTF-8 become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace tarnwell {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// The code points of UTF-16 text: a surrogate pair becomes one code point, a lone surrogate stays itself.
std::u32string Utf16ToCodePoints(std::u16string_view text);

// The characters of text that need not be UTF-8 (a Linux file name): each UTF-8 sequence one code point (an
// encoded surrogate too), and each byte that is part of none the value kNotUtf8 + the byte, which no character
// has. Different texts never give the same characters, so matching them matches the bytes.
inline constexpr char32_t kNotUtf8 = 0x110000;
std::u32string Utf8ToCodePoints(std::string_view text);

}  // namespace tarnwell
