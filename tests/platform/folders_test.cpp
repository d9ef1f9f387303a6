// Making folders: every missing parent is made, folders that exist are left alone, and a file in the way is a
// failure with the system's code.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/folders.h"
#include "support/scratch.h"

namespace tarnwell {
namespace {

// path with every '/' turned into the system's separator.
std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '/', kPathSeparator);
  return path;
}

TEST(Folders, MakeFoldersMakesParentsAndTellsWhatFailed) {
  test::ScratchDir scratch;
  EXPECT_EQ(MakeFolders(Native("one/two/three/")), 0);
  EXPECT_TRUE(FolderExists("one/two/three"));
  EXPECT_EQ(MakeFolders(Native("one/two/three")), 0);
  EXPECT_EQ(MakeFolders(Native("звук/音效/")), 0);
  EXPECT_TRUE(FolderExists(Native("звук/音效")));
  // On Linux a backslash is part of a name; on Windows it separates folders. Either way the folder is there.
  EXPECT_EQ(MakeFolders("back\\slash_samples_srd/"), 0);
  EXPECT_TRUE(FolderExists("back\\slash_samples_srd"));
  test::WriteFile("in_the_way", "x");
  EXPECT_NE(MakeFolders(Native("in_the_way/")), 0);
  EXPECT_NE(MakeFolders(Native("in_the_way/below")), 0);
  EXPECT_FALSE(FolderExists("in_the_way"));
  EXPECT_TRUE(PathExists("in_the_way"));
}

}  // namespace
}  // namespace tarnwell
