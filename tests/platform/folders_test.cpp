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
  EXPECT_EQ(FullPath(""), scratch.path());
  EXPECT_EQ(FullPath(Native("one/two/")), scratch.path() + kPathSeparator + Native("one/two"));
  test::WriteFile("in_the_way", "x");
  EXPECT_NE(MakeFolders(Native("in_the_way/")), 0);
  EXPECT_NE(MakeFolders(Native("in_the_way/below")), 0);
  EXPECT_FALSE(FolderExists("in_the_way"));
  EXPECT_TRUE(PathExists("in_the_way"));
}

// A path of about 300 characters, made of folders of 60: over Windows' classic limit of 260, and in its
// extended-length form to the system whether or not long paths are enabled.
std::string LongPath() {
  std::string path;
  for (char c = 'a'; c < 'f'; ++c) path += std::string(60, c) + kPathSeparator;
  return path + "end";
}

TEST(Folders, LongPathsWork) {
  test::ScratchDir scratch;
  const std::string folder = LongPath();
  ASSERT_GT(scratch.path().size() + folder.size(), 300u);
  EXPECT_EQ(MakeFolders(folder), 0);
  EXPECT_TRUE(FolderExists(folder));
  EXPECT_EQ(MakeFolders(folder + kPathSeparator + "below"), 0);
  EXPECT_TRUE(FolderExists(folder + kPathSeparator + "below"));
  EXPECT_EQ(FullPath(folder), scratch.path() + kPathSeparator + folder);
}

// Windows: a "\\?\" path and a share are made below their root, which is never made itself.
TEST(Folders, PrefixedPathsAndShares) {
  if (!test::OnWindows()) GTEST_SKIP() << "Windows paths";
  test::ScratchDir scratch;
  const std::string prefixed = "\\\\?\\" + scratch.path() + "\\out\\sub";
  EXPECT_EQ(MakeFolders(prefixed), 0);
  EXPECT_TRUE(FolderExists("out\\sub"));
  EXPECT_EQ(MakeFolders(prefixed + "\\"), 0) << "made again: nothing to do";
  EXPECT_EQ(MakeFolders("\\\\?\\" + scratch.path() + "\\" + LongPath()), 0);
  EXPECT_TRUE(FolderExists(LongPath()));

  // A share: the administrative share of the scratch folder's drive on this machine, where the system offers it.
  const std::string share = "\\\\localhost\\" + scratch.path().substr(0, 1) + "$" + scratch.path().substr(2);
  if (!FolderExists(share)) GTEST_SKIP() << "no share of this machine's drives here (" << share << "); Wine has none";
  EXPECT_EQ(MakeFolders(share + "\\shared\\sub"), 0);
  EXPECT_TRUE(FolderExists("shared\\sub"));
}

}  // namespace
}  // namespace tarnwell
