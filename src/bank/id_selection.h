// Choosing samples by id: patterns over the eight hexadecimal digits of an id, with '*' (any run of digits) and
// '?' (any one digit), letters in either case. A sample is chosen when it matches an included pattern (or none
// is given) and no excluded one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell {

// True when text is an id pattern: only hexadecimal digits, '*' and '?', able to match eight digits (exactly
// eight places without a '*', at most eight with one).
bool IsIdPattern(std::string_view text);

// The id as the eight upper-case hexadecimal digits that patterns match and file names carry.
std::string IdDigits(std::uint32_t id);

class IdSelection {
 public:
  // Patterns are expected to pass IsIdPattern.
  IdSelection() = default;
  IdSelection(std::vector<std::string> include, std::vector<std::string> exclude);

  // True when no pattern is given: every sample is chosen.
  bool Everything() const { return include_.empty() && exclude_.empty(); }
  bool Selects(std::uint32_t id) const;

 private:
  std::vector<std::string> include_;  // upper-cased
  std::vector<std::string> exclude_;
};

}  // namespace tarnwell
