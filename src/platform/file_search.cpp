#include "platform/file_search.h"

#include "platform/folders.h"

namespace tarnwell {
namespace {

constexpr int kNoMoreFiles = 18;

// Walks folder and every folder below it, depth first, each folder's matching files before the folders in it.
void WalkTree(const std::string& folder, std::string_view last, TSearchRec& rec) {
  std::vector<std::string> pending{""};  // relative folders still to read, the next one last
  while (!pending.empty()) {
    const std::string relative = std::move(pending.back());
    pending.pop_back();
    FolderListing listing;
    if (const int code = ListFolder(folder + relative, last, true, listing); code != 0) {
      // The pattern's own folder missing is no match at all, not a folder that could not be read.
      if (!relative.empty()) rec.unreadable.emplace_back(folder + relative, code);
      continue;
    }
    for (auto& [name, size] : listing.files) rec.found.push_back({relative, std::move(name), size});
    for (auto sub = listing.folders.rbegin(); sub != listing.folders.rend(); ++sub) {
      pending.push_back(relative + *sub + kPathSeparator);
    }
  }
}

}  // namespace

int FindFirst(const std::string& pattern, TSearchRec& rec, SearchScope scope) {
  FindClose(rec);
  const std::size_t split = FolderPartLength(pattern);
  std::string last = pattern.substr(split);
  // The folder part in the system's own separators: the paths of the matches are printed.
  if (scope == SearchScope::kTree && !HasWildcard(last) && !pattern.empty() && FolderExists(pattern)) {
    // A folder stands for every file in it and below it.
    rec.folder = NativeSeparators(pattern);
    if (split != pattern.size()) rec.folder += kPathSeparator;
    last.assign(1, '*');
  } else {
    rec.folder = NativeSeparators(pattern.substr(0, split));
  }
  if (last.empty()) return kNoMoreFiles;
  if (scope == SearchScope::kTree) {
    WalkTree(rec.folder, last, rec);
  } else if (!HasWildcard(last)) {
    std::int64_t size = 0;
    const std::string name = NameOnDisk(rec.folder, last);
    if (!name.empty() && RegularFileSize(rec.folder + name, size)) rec.found.push_back({"", name, size});
  } else {
    FolderListing listing;
    ListFolder(rec.folder, last, false, listing);
    for (auto& [name, size] : listing.files) rec.found.push_back({"", std::move(name), size});
  }
  return FindNext(rec);
}

// Fills Name, Size and Path from the next match; skips matches that stopped being files meanwhile.
int FindNext(TSearchRec& rec) {
  while (rec.next < rec.found.size()) {
    const TFoundFile& file = rec.found[rec.next++];
    const std::string path = rec.folder + file.relativeFolder + file.name;
    std::int64_t size = 0;
    if (!RegularFileSize(path, size)) continue;
    rec.Name = file.name;
    rec.RelativeFolder = file.relativeFolder;
    rec.Path = path;
    rec.Size = size;
    return 0;
  }
  return kNoMoreFiles;
}

void FindClose(TSearchRec& rec) {
  rec.found.clear();
  rec.found.shrink_to_fit();
  rec.unreadable.clear();
  rec.next = 0;
}

}  // namespace tarnwell
