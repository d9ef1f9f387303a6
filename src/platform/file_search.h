// The wildcard search: FindFirst / FindNext / FindClose over a TSearchRec.
//
// The pattern's last component may hold '*' (any run of characters, dots included) and '?' (any one
// character); the part before it names the folder to search, taken literally. Only files are found: folders and
// anything else that is not a regular file are skipped, hidden files are included.
//
// What differs by system: on Linux '/' separates folders, names match byte for byte (as the file systems
// compare them) and come in byte order. On Windows '\' and '/' both separate folders and a drive ("C:\games\",
// "D:"), a share ("\\server\share\") or a "\\?\" prefix may lead the pattern; names match ignoring case, one
// character at a time, and come in the order of their upper-case forms; a match is named as it is on disk,
// whatever the case of the pattern, and its Path has '\' between folders whatever the pattern had. As in cmd, a
// final ".*" also matches a name without an extension ("*.*" matches every name) and a final "." matches only
// names without a dot ("*."). Only long names are matched, never the short 8.3 forms that Windows keeps beside
// them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell {

struct TSearchRec {
  std::string Name;        // the bare file name, without any folder part
  std::int64_t Size = 0;   // the file's size in bytes
  std::string Path;        // the pattern's folder part (its separators the system's own) and Name: where
                           // the file really is

  // The search's own state.
  std::string folder;
  std::vector<std::string> matches;
  std::size_t next = 0;
};

// Starts a search. Returns 0 and fills rec with the first match, or a non-zero value when nothing matches
// (also for a folder that does not exist or cannot be read).
int FindFirst(const std::string& pattern, TSearchRec& rec);
// Fills rec with the next match and returns 0, or returns a non-zero value after the last one.
int FindNext(TSearchRec& rec);
// Ends the search and frees its state.
void FindClose(TSearchRec& rec);

// True when name matches the wildcard pattern ('*' and '?') as this system compares names.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// The system's side of the search.
// The length of the pattern's folder part, its separator (or a drive's colon) included.
std::size_t FolderPartLength(std::string_view pattern);
// The names in folder (a folder part as above, empty for the working directory) that match last, in the
// system's order; for a last component without wildcards, the file's name as it is on disk.
std::vector<std::string> ListMatches(const std::string& folder, const std::string& last);
// True, with its size, when path names a regular file.
bool RegularFileSize(const std::string& path, std::int64_t& size);

// Wildcard matching over any kind of characters, compared as they stand.
template <typename Char>
bool MatchesWildcardExactly(std::basic_string_view<Char> pattern, std::basic_string_view<Char> name) {
  // Greedy matching with one backtrack point: the last '*' seen and the name position it stood for.
  constexpr auto npos = std::basic_string_view<Char>::npos;
  std::size_t p = 0, n = 0;
  std::size_t starP = npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == Char('?') || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == Char('*')) {
      starP = p++;
      starN = n;
    } else if (starP != npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == Char('*')) ++p;
  return p == pattern.size();
}

inline bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

}  // namespace tarnwell
