/*
 * Converts between UTF-8, UTF-16 and code points using one decoder and one encoder. On any flaw,
 * DecodeUtf8 gives U+FFFD and moves past only the lead byte, so the bytes after it are read
 * afresh. It lets encoded surrogates through, so a lone surrogate unit goes to three bytes and
 * comes back unchanged. Utf8ToCodePoints uses the decoder's valid flag to tell a real U+FFFD from
 * a bad byte. Utf16ToUtf8 pairs the surrogates with Utf16ToCodePoints and then encodes each value
 * with AppendUtf8.
 */
#include "platform/wide_text.h"

namespace tarnwell {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Decodes the code point that starts at text[at] and moves at past it. Overlong forms, values above U+10FFFF and
// cut sequences give U+FFFD for their first byte; encoded surrogates are taken as they are.
char32_t DecodeUtf8(std::string_view text, std::size_t& at, bool& valid) {
  valid = false;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  char32_t value = 0, least = 0;
  if (lead < 0x80) {
    ++at;
    valid = true;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // Lead bytes 0xC0 and 0xC1 are left out because every two-byte sequence they start would be
    // overlong.
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    ++at;
    return kReplacement;
  }
  if (at + length > text.size()) {
    ++at;
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    // A lead byte without its continuation bytes, as in E2 41, gives U+FFFD and leaves 41 to be
    // read next as 'A'.
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return kReplacement;
    }
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms pass the lead check: E0 80 80 gives 0, which is below least 0x800. F4 90 80 80
  // gives 0x110000, which is past U+10FFFF.
  if (value < least || value > 0x10FFFF) {
    ++at;
    return kReplacement;
  }
  at += length;
  valid = true;
  return value;
}

char32_t DecodeUtf8(std::string_view text, std::size_t& at) {
  bool valid = false;
  return DecodeUtf8(text, at, valid);
}

void AppendUtf8(std::string& out, char32_t value) {
  if (value < 0x80) {
    out += static_cast<char>(value);
  } else if (value < 0x800) {
    out += static_cast<char>(0xC0 | (value >> 6));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    out += static_cast<char>(0xE0 | (value >> 12));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (value >> 18));
    out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char32_t value = DecodeUtf8(text, at);
    // For U+1F600, the subtraction leaves 0xF600, giving D800+3D = D83D and DC00+200 = DE00.
    if (value >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(value);
    }
  }
  return out;
}

std::u32string Utf16ToCodePoints(std::u16string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    // Only a high unit followed by a low one is joined; a lone surrogate stays a code point of its
    // own, which AppendUtf8 writes as three bytes.
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      out += 0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(text[++i]) - 0xDC00);
    } else {
      out += unit;
    }
  }
  return out;
}

std::u32string Utf8ToCodePoints(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    bool valid = false;
    const char32_t value = DecodeUtf8(text, at, valid);
    // A bad byte 0xFF becomes 0x1100FF, which lies above every code point, so it never equals a
    // decoded character.
    out += valid ? value : kNotUtf8 + static_cast<unsigned char>(text[start]);
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t value : Utf16ToCodePoints(text)) AppendUtf8(out, value);
  return out;
}

}  // namespace tarnwell
