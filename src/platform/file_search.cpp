#include "platform/file_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace tarnwell {
namespace {

constexpr int kNoMoreFiles = 18;

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// Fills Name, Size and Path from the match at rec.next; skips matches that stopped being files meanwhile.
int TakeNext(TSearchRec& rec) {
  while (rec.next < rec.matches.size()) {
    const std::string& name = rec.matches[rec.next++];
    const std::string path = rec.folder + name;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    rec.Name = name;
    rec.Path = path;
    rec.Size = static_cast<std::int64_t>(info.st_size);
    return 0;
  }
  return kNoMoreFiles;
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  // Greedy matching with one backtrack point: the last '*' seen and the name position it stood for.
  std::size_t p = 0, n = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

int FindFirst(const std::string& pattern, int /*attr*/, TSearchRec& rec) {
  FindClose(rec);
  const std::size_t slash = pattern.rfind('/');
  rec.folder = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
  const std::string last = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  if (last.empty()) return kNoMoreFiles;

  if (!HasWildcard(last)) {
    rec.matches.push_back(last);
  } else {
    DIR* dir = ::opendir(rec.folder.empty() ? "." : rec.folder.c_str());
    if (dir == nullptr) return kNoMoreFiles;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name(entry->d_name);
      if (name == "." || name == "..") continue;
      if (MatchesWildcard(last, name)) rec.matches.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(rec.matches.begin(), rec.matches.end());
  }
  return TakeNext(rec);
}

int FindNext(TSearchRec& rec) { return TakeNext(rec); }

void FindClose(TSearchRec& rec) {
  rec.matches.clear();
  rec.matches.shrink_to_fit();
  rec.next = 0;
}

}  // namespace tarnwell
