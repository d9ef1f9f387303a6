#include "driver/human_format.h"

#include <gtest/gtest.h>

namespace tarnwell {
namespace {

TEST(HumanFormat, SizesAndDurations) {
  const std::pair<std::uint64_t, const char*> sizes[] = {
      {0, "0 B"},           {1023, "1023 B"},         {1024, "1.0 KiB"},          {11025, "10.8 KiB"},
      {1048575, "1.0 MiB"}, {3 << 20, "3.0 MiB"},     {1288490189, "1.2 GiB"}, {~std::uint64_t{0}, "16.0 EiB"},
  };
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(FormatBytes(bytes), text) << bytes;
  const std::pair<double, const char*> durations[] = {
      {0, "0:00.00"},      {0.025, "0:00.03"}, {1.5, "0:01.50"},           {59.999, "1:00.00"},
      {723.25, "12:03.25"}, {3723, "1:02:03.00"}, {-1, "0:00.00"},
  };
  for (const auto& [seconds, text] : durations) EXPECT_EQ(FormatDuration(seconds), text) << seconds;
}

// Names as a terminal shows them: wide characters take two columns, and a name cut to fit keeps its end.
TEST(HumanFormat, NamesFittedToColumns) {
  struct {
    std::string text;
    std::size_t width;    // DisplayWidth
    std::size_t columns;  // given to FitToColumns
    std::string fitted;
  } const cases[] = {
      {"sfx.awd", 7, 7, "sfx.awd"},
      {"music/sfx.awd", 13, 10, "...sfx.awd"},
      {"звуки/b.awd", 11, 9, ".../b.awd"},
      {"音效/夜.awd", 11, 9, "...夜.awd"},
      {"音效/夜.awd", 11, 8, "....awd"},  // a wide character that does not fit whole goes whole
      {"🔊🔊.awd", 8, 6, "...awd"},
      {"e\xCC\x81.awd", 5, 5, "e\xCC\x81.awd"},  // a combining accent takes no column
      {"a\nb\xFF.awd", 8, 8, "a?b?.awd"},  // a line end and a byte that is no UTF-8 show as '?'
      {"long.awd", 8, 2, ".."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
    EXPECT_EQ(FitToColumns(c.text, c.columns), c.fitted) << c.text << " in " << c.columns;
    EXPECT_LE(DisplayWidth(FitToColumns(c.text, c.columns)), c.columns) << c.text;
  }
}

}  // namespace
}  // namespace tarnwell
