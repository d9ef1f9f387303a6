#include "platform/file_search.h"

#include <gtest/gtest.h>

#include "support/scratch.h"

namespace tarnwell {
namespace {

TEST(MatchesWildcard, StarAndQuestionMark) {
  struct {
    const char* pattern;
    const char* name;
    bool expected;
  } const cases[] = {
      {"*.awd", "sfx.awd", true},          {"*.awd", "sfx.awd.clz", false},
      {"*.awd*", "sfx.awd.clz", true},     {"*", ".hidden", true},
      {"s?x.*", "sfx.main.awd", true},     {"s?x.*", "sx.awd", false},
      {"*a*a*", "banana", true},           {"*a*b", "aaaa", false},
      {"exact.awd", "exact.awd", true},    {"exact.awd", "Exact.awd", false},
      {"?", "", false},                    {"*", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.expected) << c.pattern << " ~ " << c.name;
  }
}

std::vector<std::string> Walk(const std::string& pattern) {
  std::vector<std::string> found;
  TSearchRec rec;
  if (FindFirst(pattern, faAnyFile, rec) == 0) {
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
  test::WriteFile("B.awd", "B");
  test::WriteFile(".h.awd", "hhh");
  test::WriteFile("a.awd.clz", "");
  test::MakeFolder("folder.awd");
  test::MakeFolder("sub");
  test::WriteFile("sub/z.awd", "zzzz");

  EXPECT_EQ(Walk("*.awd"), (std::vector<std::string>{".h.awd:3", "B.awd:1", "b.awd:2"}));
  EXPECT_EQ(Walk("sub/*"), (std::vector<std::string>{"sub/z.awd:4"}));
  EXPECT_EQ(Walk("b.awd"), (std::vector<std::string>{"b.awd:2"}));
  EXPECT_TRUE(Walk("folder.awd").empty());
  EXPECT_TRUE(Walk("missing/*.awd").empty());
  EXPECT_TRUE(Walk("sub/").empty());
  EXPECT_TRUE(Walk("nothing*").empty());

  TSearchRec rec;
  ASSERT_EQ(FindFirst("sub/z.awd", faAnyFile, rec), 0);
  EXPECT_EQ(rec.Name, "z.awd");
  FindClose(rec);
}

}  // namespace
}  // namespace tarnwell
