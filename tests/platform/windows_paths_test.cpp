// The syntax of Windows paths, on every system: where the root ends (never a folder to make) and the
// extended-length form that long paths are handed to the system in.
#include "platform/windows_paths.h"

#include <gtest/gtest.h>

namespace tarnwell {
namespace {

TEST(WindowsPaths, RootLength) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"out\\sub", 0},
      {"", 0},
      {"C:", 2},
      {"C:sub\\x", 2},
      {"C:\\", 3},
      {"c:/out", 3},
      {"\\out", 1},
      {"/out", 1},
      {"\\\\server\\share\\out\\sub", 15},
      {"//server/share/out", 15},
      {"\\\\server\\share", 14},
      {"\\\\?\\Z:\\out", 7},
      {"\\\\?\\Z:", 6},
      {"\\\\?\\UNC\\server\\share\\out", 21},
      {"\\\\?\\unc\\server\\share", 20},
      {"\\\\?\\Volume{0a1b}\\out", 17},
      {"\\\\.\\C:\\out", 7},
      // After "\\?\" a '/' is part of a name, as the system takes it.
      {"\\\\?\\Z:/out\\sub", 11},
  };
  for (const auto& [path, root] : cases) EXPECT_EQ(WindowsRootLength(path), root) << path;
}

TEST(WindowsPaths, ExtendedLengthForm) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"C:\\games\\out", u"\\\\?\\C:\\games\\out"},
      {u"\\\\server\\share\\out", u"\\\\?\\UNC\\server\\share\\out"},
      {u"\\\\?\\C:\\out", u"\\\\?\\C:\\out"},
      {u"\\\\?\\UNC\\server\\share", u"\\\\?\\UNC\\server\\share"},
      {u"\\\\.\\C:\\out", u"\\\\.\\C:\\out"},
      {u"D:\\\u0437\u0432\u0443\u043a", u"\\\\?\\D:\\\u0437\u0432\u0443\u043a"},
  };
  for (const auto& [full, extended] : cases) EXPECT_EQ(ExtendedLengthPath(full), extended);
}

}  // namespace
}  // namespace tarnwell
