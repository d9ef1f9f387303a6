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

}  // namespace
}  // namespace tarnwell
