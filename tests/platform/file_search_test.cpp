#include "platform/file_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "platform/folders.h"

#include "support/scratch.h"

namespace tarnwell {
namespace {

// Linux compares names as they are, Windows ignoring case; on both '?' stands for one character in any script
// (one code point; on Linux also one byte that is no UTF-8).
TEST(MatchesWildcard, StarAndQuestionMark) {
  struct {
    const char* pattern;
    const char* name;
    bool expected;         // on Linux
    bool windowsExpected;  // on Windows
  } const cases[] = {
      {"*.awd", "sfx.awd", true, true},          {"*.awd", "sfx.awd.clz", false, false},
      {"*.awd*", "sfx.awd.clz", true, true},     {"*", ".hidden", true, true},
      {"s?x.*", "sfx.main.awd", true, true},     {"s?x.*", "sx.awd", false, false},
      {"*a*a*", "banana", true, true},           {"*a*b", "aaaa", false, false},
      {"exact.awd", "exact.awd", true, true},    {"exact.awd", "Exact.awd", false, true},
      {"?", "", false, false},                   {"*", "", true, true},
      {"*.AWD", "Sfx.awd", false, true},         {"SFX.AW?", "sfx.awd", false, true},
      {"caf?.awd", "café.awd", true, true},      {"CAFÉ.*", "café.awd", false, true},
      {"caf??.awd", "café.awd", false, false},   {"ЗВУК.*", "звук.awd", false, true},
      {"зв?к.awd", "звук.awd", true, true},      {"????.awd", "звук.awd", true, true},
      {"音?.awd", "音效.awd", true, true},       {"??.awd", "音效.awd", true, true},
      {"???.awd", "音效.awd", false, false},     {"音效.awd", "音效.awd", true, true},
      {"?.awd", "🔊.awd", true, true},           {"??.awd", "🔊.awd", false, false},
      {"*?🔊*", "a🔊.awd", true, true},           {"a?z", "a\xFFz", true, true},
      {"*к.awd", "звук.awd", true, true},        {"звук.awd", "звуки.awd", false, false},
      // cmd's habits on Windows: "*.*" is every name, "*." every name without a dot.
      {"*.*", "sfx.awd", true, true},            {"*.*", "noext", false, true},
      {"*.", "noext", false, true},              {"*.", "sfx.awd", false, false},
      {"*.", ".hidden", false, false},           {"s*.", "sfx", false, true},
      {"sfx.*", "sfx", false, true},             {"sfx.*", "sfx.awd.clz", true, true},
      {"sfx.*", "sfxa", false, false},           {"*.awd.", "sfx.awd", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), test::OnWindows() ? c.windowsExpected : c.expected)
        << c.pattern << " ~ " << c.name;
  }
}

std::vector<std::string> Walk(const std::string& pattern) {
  std::vector<std::string> found;
  TSearchRec rec;
  if (FindFirst(pattern, rec) == 0) {
    do {
      found.push_back(rec.Path + ":" + std::to_string(rec.Size));
    } while (FindNext(rec) == 0);
  }
  FindClose(rec);
  return found;
}

TEST(FindFirst, YieldsFilesInByteOrderAndSkipsFolders) {
  test::ScratchDir scratch;
  test::WriteFile("b.awd", "bb");
  test::WriteFile("B.awd", "B");  // on Windows the same file as b.awd, which keeps its name
  test::WriteFile(".h.awd", "hhh");
  test::WriteFile("a.awd.clz", "");
  test::MakeFolder("folder.awd");
  test::MakeFolder("sub");
  test::WriteFile("sub/z.awd", "zzzz");
  test::WriteFile("звук.awd", "зв");
  test::WriteFile("音效.awd", "x");
  test::WriteFile("café.awd", "café");
  test::WriteFile("noext", "no");
  // On Windows, a drive-relative pattern ("C:sub\\*") and an absolute one; on Linux they match nothing.
  const std::string drive = test::OnWindows() ? scratch.path().substr(0, 2) : "C:";
  const std::string absolute = scratch.path() + "\\sub\\*";

  using Found = std::vector<std::string>;
  const Found none;
  struct {
    std::string pattern;
    Found found;         // on Linux
    Found windowsFound;  // on Windows
  } const cases[] = {
      {"*.awd", {".h.awd:3", "B.awd:1", "b.awd:2", "café.awd:5", "звук.awd:4", "音效.awd:1"},
       {".h.awd:3", "b.awd:1", "café.awd:5", "звук.awd:4", "音效.awd:1"}},
      {"*.AWD", none, {".h.awd:3", "b.awd:1", "café.awd:5", "звук.awd:4", "音效.awd:1"}},
      {"sub/*", {"sub/z.awd:4"}, {"sub\\z.awd:4"}},
      {"sub\\*", none, {"sub\\z.awd:4"}},
      {"SUB\\Z.AWD", none, {"SUB\\z.awd:4"}},
      {"sub/z.awd", {"sub/z.awd:4"}, {"sub\\z.awd:4"}},
      {"./sub/z*", {"./sub/z.awd:4"}, {".\\sub\\z.awd:4"}},
      {"b.awd", {"b.awd:2"}, {"b.awd:1"}},
      {"ЗВУК.awd", none, {"звук.awd:4"}},
      {drive + "sub\\*.awd", none, {drive + "sub\\z.awd:4"}},
      {drive + "*.clz", none, {drive + "a.awd.clz:0"}},
      {absolute, none, {scratch.path() + "\\sub\\z.awd:4"}},
      {"\\\\?\\" + absolute, none, {"\\\\?\\" + scratch.path() + "\\sub\\z.awd:4"}},
      {"*.*", {".h.awd:3", "B.awd:1", "a.awd.clz:0", "b.awd:2", "café.awd:5", "звук.awd:4", "音效.awd:1"},
       {".h.awd:3", "a.awd.clz:0", "b.awd:1", "café.awd:5", "noext:2", "звук.awd:4", "音效.awd:1"}},
      {"*.", none, {"noext:2"}},
      {"folder.awd", none, none},
      {"missing/*.awd", none, none},
      {"sub/", none, none},
      {"nothing*", none, none},
      {"b<.awd", none, none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Walk(c.pattern), test::OnWindows() ? c.windowsFound : c.found) << c.pattern;
  }

  // A share of this machine (scripts/windows.sh gives Wine drive C:'s administrative share, as Windows has it).
  if (test::OnWindows()) {
    const std::string share = "\\\\localhost\\" + scratch.path().substr(0, 1) + "$" + scratch.path().substr(2);
    if (FolderExists(share)) {
      EXPECT_EQ(Walk(share + "/sub/*.AWD"), Found{share + "\\sub\\z.awd:4"});
    } else {
      std::cout << "[ NOTE     ] no share of this machine's drives (" << share << "): not tried\n";
    }
  }

  TSearchRec rec;
  ASSERT_EQ(FindFirst("sub/z.awd", rec), 0);
  EXPECT_EQ(rec.Name, "z.awd");
  FindClose(rec);
}

// Each match of a search of the tree as "<relative folder>|<path>:<size>", with '/' between folders.
std::vector<std::string> WalkTree(const std::string& pattern) {
  std::vector<std::string> found;
  TSearchRec rec;
  if (FindFirst(pattern, rec, SearchScope::kTree) == 0) {
    do {
      found.push_back(test::Portable(rec.RelativeFolder + "|" + rec.Path) + ":" + std::to_string(rec.Size));
    } while (FindNext(rec) == 0);
  }
  EXPECT_TRUE(rec.unreadable.empty()) << pattern;
  FindClose(rec);
  return found;
}

// A tree with files of one name at several depths, names in other scripts, and links: a link to a file is one,
// a link to a folder is never walked (here one that would make a loop).
TEST(FindFirst, WalksTheTreeFilesFirstThenFoldersInTheOrderOfNames) {
  test::ScratchDir scratch;
  test::WriteFile("top.awd", "t");
  for (const std::string folder : {"t", "t/B", "t/B/c", "t/d", "t/звук"}) {
    test::MakeFolder(folder);
    test::WriteFile(folder + "/a.awd", std::string(folder.size(), 'x'));
  }
  test::WriteFile("t/B/notes.txt", "n");
  test::MakeFolder("t/d/a.awd.folder");
  bool links = true;
  try {
    std::filesystem::create_directory_symlink("..", test::NativePath("t/d/loop"));
    std::filesystem::create_symlink("../B/notes.txt", test::NativePath("t/d/notes.awd"));
  } catch (const std::filesystem::filesystem_error&) {
    links = false;  // Windows without the right to make links
  }
  const std::vector<std::string> everyA = {"|t/a.awd:1", "B/|t/B/a.awd:3", "B/c/|t/B/c/a.awd:5", "d/|t/d/a.awd:3",
                                           "звук/|t/звук/a.awd:10"};
  std::vector<std::string> awd = everyA;
  std::vector<std::string> every = everyA;
  every.insert(every.begin() + 2, "B/|t/B/notes.txt:1");
  if (links) {
    awd.insert(awd.begin() + 4, "d/|t/d/notes.awd:1");
    every.insert(every.begin() + 5, "d/|t/d/notes.awd:1");
  }
  using Found = std::vector<std::string>;
  struct {
    std::string pattern;
    Found found;
  } const cases[] = {
      {"t/*.awd", awd},
      {"t/a.awd", everyA},
      {"t", every},
      {"t/", every},
      {"t/B/c/a.awd", {"|t/B/c/a.awd:5"}},
      {"t/??.awd", {}},
      {"t/?.awd", everyA},
      {"*.awd", {"|top.awd:1", "t/|t/a.awd:1", "t/B/|t/B/a.awd:3", "t/B/c/|t/B/c/a.awd:5", "t/d/|t/d/a.awd:3"}},
      {"missing/*.awd", {}},
      {"missing", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> found = WalkTree(c.pattern);
    // The pattern "*.awd" also meets the links and the Cyrillic folder; only its first matches are pinned.
    if (c.pattern == "*.awd") found.resize(std::min(found.size(), c.found.size()));
    EXPECT_EQ(found, c.found) << c.pattern;
  }
  // Without the tree, a folder is no match and the pattern's folder alone is searched.
  EXPECT_EQ(Walk("t"), std::vector<std::string>());
  const std::vector<std::string> inFolder = Walk("t/*.awd");
  ASSERT_EQ(inFolder.size(), 1u);
  EXPECT_EQ(test::Portable(inFolder.front()), "t/a.awd:1");
}

}  // namespace
}  // namespace tarnwell
