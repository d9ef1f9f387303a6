#include "driver/human_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace tarnwell {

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
  return std::to_string(count) + " " + (count == 1 ? word : plural.empty() ? word + "s" : plural);
}

}  // namespace tarnwell
