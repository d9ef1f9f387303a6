/*
 * Checks which strings IsIdPattern accepts (hexadecimal digits in either case, with ? and *), and
 * how IdSelection combines its include and exclude lists when asked about one id.
 */
#include "bank/id_selection.h"

#include <gtest/gtest.h>

namespace tarnwell {
namespace {

TEST(IdSelection, PatternsThatCanMatchAnIdAndThoseThatCannot) {
  for (const char* good : {"0000002A", "0000002a", "*", "00002*", "*2A", "0000?A2?", "********", "1*2*3*4*5*6*7*8"}) {
    EXPECT_TRUE(IsIdPattern(good)) << good;
  }
  for (const char* bad : {"", "2A", "0000002A0", "000002?", "123456789*", "0000002G", "sfx.awd", "0x2A*", "-1"}) {
    EXPECT_FALSE(IsIdPattern(bad)) << bad;
  }
}

// An empty include list takes every id, and an id matching any exclusion is dropped even when an
// include matches it.
TEST(IdSelection, IncludedAndNotExcluded) {
  struct {
    std::vector<std::string> include, exclude;
    std::uint32_t id;
    bool selected;
  } const cases[] = {
      {{}, {}, 0x2A, true},
      {{"0000002a"}, {}, 0x2A, true},  // either case
      {{"0000002A"}, {}, 0x2B, false},
      {{"00001*", "00002*"}, {}, 0x2000, true},
      {{"00001*"}, {}, 0x2000, false},
      {{}, {"*"}, 0x2A, false},
      {{"*"}, {"0000002?"}, 0x2F, false},  // an exclusion wins
      {{"*"}, {"0000002?"}, 0x3F, true},
      {{"FFFFFFF?"}, {}, 0xFFFFFFFE, true},
      {{"????????"}, {}, 0, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IdSelection(c.include, c.exclude).Selects(c.id), c.selected) << IdDigits(c.id);
  }
  // Everything holds when there are no patterns at all, and not once an exclusion is given.
  EXPECT_TRUE(IdSelection().Everything());
  EXPECT_FALSE(IdSelection({}, {"*"}).Everything());
}

}  // namespace
}  // namespace tarnwell
