// The wildcard search: FindFirst / FindNext / FindClose over a TSearchRec.
//
// The pattern's last component may hold '*' (any run of characters, dots included) and '?' (any one
// character); the part before it names the folder to search, taken literally. Only files are found: folders and
// anything else that is not a regular file are skipped, hidden files are included. Matches come in byte order of
// their names, so that a run over a folder is reproducible.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell {

// Attribute bits of the search mask. Files are always visited whatever the mask; folders never are.
inline constexpr int faReadOnly = 0x01;
inline constexpr int faHidden = 0x02;
inline constexpr int faSysFile = 0x04;
inline constexpr int faVolumeID = 0x08;
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;
inline constexpr int faAnyFile = 0x3F;

struct TSearchRec {
  std::string Name;        // the bare file name, without any folder part
  std::int64_t Size = 0;   // the file's size in bytes
  std::string Path;        // the folder part of the pattern followed by Name: where the file really is

  // The search's own state.
  std::string folder;
  std::vector<std::string> matches;
  std::size_t next = 0;
};

// Starts a search. Returns 0 and fills rec with the first match, or a non-zero value when nothing matches
// (also for a folder that does not exist or cannot be read).
int FindFirst(const std::string& pattern, int attr, TSearchRec& rec);
// Fills rec with the next match and returns 0, or returns a non-zero value after the last one.
int FindNext(TSearchRec& rec);
// Ends the search and frees its state.
void FindClose(TSearchRec& rec);

// True when name matches the wildcard pattern ('*' and '?'), compared byte for byte.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace tarnwell
