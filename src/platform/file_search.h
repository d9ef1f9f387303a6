// The wildcard search: FindFirst / FindNext / FindClose over a TSearchRec.
//
// The pattern's last component may hold '*' (any run of characters, dots included) and '?' (any one character:
// one code point of UTF-8, or one byte that is part of none); the part before it names the folder to search,
// taken literally. Only files are found: folders and anything else that is not a regular file are skipped,
// hidden files are included. Every match is found when FindFirst returns (with its size then), so what the run
// makes meanwhile never becomes one of its matches.
//
// A search of the tree (SearchScope::kTree) matches the last component in that folder and in every folder below
// it; a pattern that names a folder (or ends with a separator) stands for every file in it and below it. Links to
// folders (symbolic links, junctions) are not followed, so no folder is walked twice and a loop of links ends. A
// folder's matching files come first, then the folders in it, each in the system's order of names, depth first:
// a/x.awd, a/y.awd, a/b/x.awd, a/b/c/x.awd, a/d/x.awd. Each match knows the folder it lies in relative to the
// pattern's folder; a folder below it that cannot be read is passed over and noted.
//
// What differs by system: on Linux '/' separates folders, names match code point for code point (and equal
// names are equal bytes, as the file systems compare them) and come in byte order. On Windows '\' and '/' both
// separate folders and a drive ("C:\games\", "D:"), a share ("\\server\share\") or a "\\?\" prefix may lead
// the pattern; names match ignoring case, one character at a time, and come in the order of their upper-case
// forms; a match is named as it is on disk, whatever the case of the pattern, and its Path has '\' between
// folders whatever the pattern had. As in cmd, a final ".*" also matches a name without an extension ("*.*"
// matches every name) and a final "." matches only names without a dot ("*."). Only long names are matched,
// never the short 8.3 forms that Windows keeps beside them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwell {

enum class SearchScope {
  kFolder,  // the pattern's folder alone
  kTree,    // the pattern's folder and every folder below it
};

// A file that a search found.
struct TFoundFile {
  std::string relativeFolder;  // below the pattern's folder, ending in a separator; empty for that folder itself
  std::string name;
  std::int64_t size = 0;  // when the search found it
};

struct TSearchRec {
  std::string Name;            // the bare file name, without any folder part
  std::int64_t Size = 0;       // the file's size in bytes
  std::string Path;            // the folder part of the pattern (its separators the system's own),
                               // RelativeFolder and Name: where the file really is
  std::string RelativeFolder;  // see TFoundFile

  // Everything the search found, in the order FindNext yields it (a file that has gone meanwhile is passed
  // over), and the folders below the pattern's folder that it could not read, each with the system's error
  // code. Both are known once FindFirst has returned, whatever it returned.
  std::vector<TFoundFile> found;
  std::vector<std::pair<std::string, int>> unreadable;

  // The search's own state.
  std::string folder;
  std::size_t next = 0;
};

// Starts a search. Returns 0 and fills rec with the first match, or a non-zero value when nothing matches
// (also for a folder that does not exist or cannot be read).
int FindFirst(const std::string& pattern, TSearchRec& rec, SearchScope scope = SearchScope::kFolder);
// Fills rec with the next match and returns 0, or returns a non-zero value after the last one.
int FindNext(TSearchRec& rec);
// Ends the search and frees its state.
void FindClose(TSearchRec& rec);

// True when name matches the wildcard pattern ('*' and '?') as this system compares names.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// The system's side of the search.
// The length of the pattern's folder part, its separator (or a drive's colon) included.
std::size_t FolderPartLength(std::string_view pattern);
// The name of the file called last (without wildcards) in folder (a folder part as above, empty for the working
// directory) as it is on disk; empty when the system takes last for a pattern of its own.
std::string NameOnDisk(const std::string& folder, const std::string& last);
// What a folder holds: the regular files whose names match a pattern, with their sizes, and the folders in it
// that are no links; each in the system's order of names.
struct FolderListing {
  std::vector<std::pair<std::string, std::int64_t>> files;
  std::vector<std::string> folders;
};
// Reads folder (a folder part as above): the files whose names match last, and with withFolders the folders.
// Returns 0, or the system's error code when the folder cannot be read.
int ListFolder(const std::string& folder, std::string_view last, bool withFolders, FolderListing& listing);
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
