/*
 * Checks and applies id patterns. Ids are spelled as eight upper-case hex digits, and patterns are
 * upper-cased once in the constructor, so MatchesWildcard always compares text of the same case.
 */
#include "bank/id_selection.h"

#include <algorithm>

#include "platform/file_search.h"

namespace tarnwell {
namespace {

constexpr std::size_t kIdDigits = 8;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::vector<std::string> UpperAll(std::vector<std::string> patterns) {
  for (std::string& p : patterns) p = Upper(std::move(p));
  return patterns;
}

bool MatchesAny(const std::vector<std::string>& patterns, const std::string& digits) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& p) { return MatchesWildcard(p, digits); });
}

}  // namespace

bool IsIdPattern(std::string_view text) {
  std::size_t places = 0;
  bool star = false;
  for (char c : text) {
    if (c == '*') {
      star = true;
    } else if (c == '?' || IsHexDigit(c)) {
      ++places;
    } else {
      return false;
    }
  }
  // Example: "1234*" has four places and a star, so it passes. "1234" has four places and no star,
  // so it fails. Empty text always fails.
  return !text.empty() && places <= kIdDigits && (star || places == kIdDigits);
}

std::string IdDigits(std::uint32_t id) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string digits(kIdDigits, '0');
  // Takes the nibbles from the highest down. Id 0x00001A2B gives "00001A2B".
  for (std::size_t i = 0; i < kIdDigits; ++i) digits[i] = kDigits[(id >> (28 - 4 * i)) & 15];
  return digits;
}

IdSelection::IdSelection(std::vector<std::string> include, std::vector<std::string> exclude)
    : include_(UpperAll(std::move(include))), exclude_(UpperAll(std::move(exclude))) {}

bool IdSelection::Selects(std::uint32_t id) const {
  if (Everything()) return true;
  const std::string digits = IdDigits(id);
  // An exclusion overrides an inclusion. When only exclusions are given, every id that none of
  // them matches is chosen.
  return (include_.empty() || MatchesAny(include_, digits)) && !MatchesAny(exclude_, digits);
}

}  // namespace tarnwell
