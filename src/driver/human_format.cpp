/*
 * Measures and fits text for one terminal line and formats byte counts, durations and counts.
 * DisplayWidth and FitToColumns both decode through Utf8ToCodePoints and share CharacterWidth's
 * rule for columns. FitToColumns also keeps each character's byte span, so it can drop characters
 * from the front and copy the rest unchanged. FormatBytes, FormatDuration and Plural are separate
 * helpers that build short strings.
 */
#include "driver/human_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

#include "platform/wide_text.h"

namespace tarnwell {
namespace {

// The columns of one character (a code point, or kNotUtf8 + a byte that is no UTF-8).
std::size_t CharacterWidth(char32_t c) {
  const auto in = [c](char32_t first, char32_t last) { return c >= first && c <= last; };
  // Combining marks, zero-width spaces and joiners, and variation selectors take no column of
  // their own.
  if (in(0x0300, 0x036F) || in(0x1AB0, 0x1AFF) || in(0x1DC0, 0x1DFF) || in(0x200B, 0x200F) || in(0x20D0, 0x20FF) ||
      in(0xFE00, 0xFE0F) || in(0xFE20, 0xFE2F)) {
    return 0;
  }
  // Wide ranges: Hangul Jamo, CJK ideographs and syllables, fullwidth forms and the main emoji
  // blocks take two columns.
  if (in(0x1100, 0x115F) || in(0x2E80, 0x303E) || in(0x3041, 0x33FF) || in(0x3400, 0x4DBF) || in(0x4E00, 0x9FFF) ||
      in(0xA000, 0xA4CF) || in(0xAC00, 0xD7A3) || in(0xF900, 0xFAFF) || in(0xFE30, 0xFE4F) || in(0xFF00, 0xFF60) ||
      in(0xFFE0, 0xFFE6) || in(0x1F300, 0x1F64F) || in(0x1F680, 0x1F6FF) || in(0x1F900, 0x1F9FF) ||
      in(0x20000, 0x3FFFD)) {
    return 2;
  }
  return 1;
}

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  for (const char32_t c : Utf8ToCodePoints(text)) width += CharacterWidth(c);
  return width;
}

std::string FitToColumns(std::string_view text, std::size_t columns) {
  // Each character as it is shown: its own bytes (count of them from at), or '?' (count 0), and its columns.
  struct Shown {
    std::size_t at, count, columns;
  };
  std::vector<Shown> shown;
  std::size_t width = 0;
  std::size_t at = 0;
  for (const char32_t c : Utf8ToCodePoints(text)) {
    // This is the byte length of the character's UTF-8 form, so at follows the text's bytes; for
    // example U+00E9 takes 2 bytes and U+4E2D takes 3. A byte that is not UTF-8 advances one byte.
    const std::size_t length = c >= kNotUtf8 ? 1 : c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    // C0 and C1 controls, DEL and bytes that are not UTF-8 become '?', one column wide, so no
    // control sequence reaches the terminal.
    const bool unsafe = c >= kNotUtf8 || c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
    shown.push_back({at, unsafe ? 0 : length, unsafe ? 1 : CharacterWidth(c)});
    width += shown.back().columns;
    at += length;
  }
  std::size_t first = 0;
  if (width > columns) {
    // The end of the text stays: in a path it names the file.
    constexpr std::size_t kEllipsis = 3;
    // With fewer than three columns, only dots fit. Otherwise characters are dropped from the
    // front until the rest fits beside "...". For example, 12 ASCII characters in 10 columns drop
    // 5, giving "..." plus the last 7.
    if (columns < kEllipsis) return std::string(columns, '.');
    while (first < shown.size() && width > columns - kEllipsis) width -= shown[first++].columns;
  }
  std::string out = first > 0 ? "..." : "";
  for (std::size_t i = first; i < shown.size(); ++i) {
    if (shown[i].count == 0) {
      out += '?';
    } else {
      out.append(text.substr(shown[i].at, shown[i].count));
    }
  }
  return out;
}

std::string FormatBytes(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  // Move up once the value would print as 1024.0 or more.
  while (value >= 1023.95 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string FormatDuration(double seconds) {
  // Negative input counts as zero. The value is rounded to hundredths before it is split, so
  // 59.999 s gives 6000 hundredths and prints "1:00.00", not "0:60.00".
  const auto hundredths = static_cast<std::uint64_t>(std::llround(std::max(seconds, 0.0) * 100));
  const std::uint64_t totalSeconds = hundredths / 100;
  const std::uint64_t hours = totalSeconds / 3600;
  const std::uint64_t minutes = totalSeconds / 60 % 60;
  const auto rest = static_cast<unsigned>(totalSeconds % 60);
  const auto cents = static_cast<unsigned>(hundredths % 100);
  char text[48];
  if (hours > 0) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02u.%02u", static_cast<unsigned long long>(hours),
                  static_cast<unsigned long long>(minutes), rest, cents);
  } else {
    std::snprintf(text, sizeof text, "%llu:%02u.%02u", static_cast<unsigned long long>(minutes), rest, cents);
  }
  return text;
}

std::string Plural(std::uint64_t count, const std::string& word, const std::string& plural) {
  // An empty plural means the word plus "s". A count of 1 takes the singular; 0 takes the plural.
  return std::to_string(count) + " " + (count == 1 ? word : plural.empty() ? word + "s" : plural);
}

}  // namespace tarnwell
