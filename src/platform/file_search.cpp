#include "platform/file_search.h"

#include "platform/folders.h"

namespace tarnwell {
namespace {

constexpr int kNoMoreFiles = 18;

}  // namespace

int FindFirst(const std::string& pattern, TSearchRec& rec) {
  FindClose(rec);
  const std::size_t split = FolderPartLength(pattern);
  // The folder part in the system's own separators: the paths of the matches are printed.
  rec.folder = NativeSeparators(pattern.substr(0, split));
  const std::string last = pattern.substr(split);
  if (last.empty()) return kNoMoreFiles;
  rec.matches = ListMatches(rec.folder, last);
  return FindNext(rec);
}

// Fills Name, Size and Path from the next match; skips matches that stopped being files meanwhile.
int FindNext(TSearchRec& rec) {
  while (rec.next < rec.matches.size()) {
    const std::string& name = rec.matches[rec.next++];
    const std::string path = rec.folder + name;
    std::int64_t size = 0;
    if (!RegularFileSize(path, size)) continue;
    rec.Name = name;
    rec.Path = path;
    rec.Size = size;
    return 0;
  }
  return kNoMoreFiles;
}

void FindClose(TSearchRec& rec) {
  rec.matches.clear();
  rec.matches.shrink_to_fit();
  rec.next = 0;
}

}  // namespace tarnwell
