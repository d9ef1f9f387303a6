// Names for samples, from a names file (--names): a name beside an id gives its file a name a person can read,
// "0000A01F door creak.wav", and shows in the listing, the JSON document and the audition page.
//
// The file is UTF-8 text, one name a line: "<archive><TAB><id><TAB><name>". The archive is a wildcard pattern
// matched against the archive's bare name ('*' and '?', as the file search matches), or empty for every archive;
// the id is 8 hexadecimal digits. Blank lines and lines that start with '#' are passed over; so is a first line
// "archive<TAB>id<TAB>name". The first line that matches a sample names it. The audition page's "Export names"
// writes such a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell {

class TSampleNames {
 public:
  struct Rule {
    std::string archive;  // a pattern, or empty for every archive
    std::uint32_t id = 0;
    std::string name;
  };

  TSampleNames() = default;
  explicit TSampleNames(std::vector<Rule> rules) : rules_(std::move(rules)) {}

  // Parses the text of a names file. A malformed line gives its fault, "line 12: ..." and nothing else.
  static TSampleNames Parse(std::string_view text, std::string* fault);

  bool Empty() const { return rules_.empty(); }
  // The name of the sample id of the archive named archiveName, or nothing.
  std::optional<std::string> NameOf(std::string_view archiveName, std::uint32_t id) const;

 private:
  std::vector<Rule> rules_;
};

}  // namespace tarnwell
