/*
 * Reads a names file of tab-separated archive, id and name lines into rules, and answers which
 * name a sample of an archive gets. Parse stops at the first bad line and reports it by number
 * through fault. NameOf takes the first rule, in file order, whose id matches and whose archive
 * pattern matches the name, where an empty pattern matches any archive.
 */
#include "driver/sample_names.h"

#include "driver/json_report.h"
#include "platform/file_search.h"

namespace tarnwell {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kHeader = "archive\tid\tname";

std::optional<std::uint32_t> ParseId(std::string_view text) {
  // Exactly eight digits in either case: "0000001A" gives 26, and eight nibbles fill 32 bits, so
  // the value cannot overflow.
  if (text.size() != 8) return std::nullopt;
  std::uint32_t id = 0;
  for (const char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    id = (id << 4) | static_cast<std::uint32_t>(digit);
  }
  return id;
}

}  // namespace

TSampleNames TSampleNames::Parse(std::string_view text, std::string* fault) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<Rule> rules;
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is taken whole.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto failed = [&](const std::string& why) {
      *fault = "line " + std::to_string(number) + ": " + why;
      return TSampleNames();
    };
    // Blank and comment lines are skipped but still counted, so fault points to the right line.
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.starts_with('#')) continue;
    // The header is recognised only as the very first line.
    if (number == 1 && line == kHeader) continue;
    if (!IsValidUtf8(line)) return failed("not UTF-8 text");
    std::vector<std::string_view> fields;
    for (std::size_t at = 0;;) {
      const std::size_t tab = line.find('\t', at);
      // Every tab splits, so a trailing tab makes an empty fourth field and the line is refused;
      // an empty archive field is allowed.
      fields.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
      if (tab == std::string_view::npos) break;
      at = tab + 1;
    }
    if (fields.size() != 3) {
      return failed("expected archive, id and name separated by tabs, found " + std::to_string(fields.size()) +
                    (fields.size() == 1 ? " field" : " fields"));
    }
    const std::optional<std::uint32_t> id = ParseId(fields[1]);
    if (!id) return failed("the id \"" + std::string(fields[1]) + "\" is not 8 hexadecimal digits");
    // Tabs cannot reach this field, so only spaces count toward an empty name.
    if (fields[2].find_first_not_of(' ') == std::string_view::npos) return failed("the name is empty");
    rules.push_back({std::string(fields[0]), *id, std::string(fields[2])});
  }
  return TSampleNames(std::move(rules));
}

std::optional<std::string> TSampleNames::NameOf(std::string_view archiveName, std::uint32_t id) const {
  for (const Rule& rule : rules_) {
    if (rule.id == id && (rule.archive.empty() || MatchesWildcard(rule.archive, archiveName))) return rule.name;
  }
  return std::nullopt;
}

}  // namespace tarnwell
