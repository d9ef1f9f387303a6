#include "streams/buffered_stream.h"

#include <gtest/gtest.h>

#include <random>

#include "streams/memory_stream.h"

namespace tarnwell {
namespace {

// Random reads and seeks of every origin, within the piece at hand and outside it, before the start and past
// the end, give through the buffered stream exactly what they give on the stream beneath it.
TEST(TBufferedStream, DeliversWhatItsSourceDelivers) {
  std::mt19937 random(5);
  std::vector<std::uint8_t> bytes(5000);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  for (const std::size_t piece : {1u, 7u, 64u, 4096u, 100000u}) {
    TMemoryStream reference(bytes);
    auto source = std::make_unique<TMemoryStream>(bytes);
    source->Seek(3, soFromBeginning);
    reference.Seek(3, soFromBeginning);
    TBufferedStream buffered(std::move(source), piece);
    std::vector<std::uint8_t> got(6000), expected(6000);
    for (int step = 0; step < 3000; ++step) {
      const int what = static_cast<int>(random() % 6);
      if (what <= 2) {
        const std::size_t count = random() % (what == 2 ? 6000 : 200);
        const std::size_t n = buffered.Read(got.data(), count);
        ASSERT_EQ(n, reference.Read(expected.data(), count)) << "piece " << piece << " step " << step;
        ASSERT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(n), expected.begin()))
            << "piece " << piece << " step " << step;
      } else {
        const auto origin = static_cast<std::uint16_t>(what - 3);
        const std::int64_t offset =
            static_cast<std::int64_t>(random() % 6000) - (origin == soFromBeginning ? 500 : 3000);
        ASSERT_EQ(buffered.Seek(offset, origin), reference.Seek(offset, origin))
            << "piece " << piece << " step " << step << " seek " << offset << "/" << origin;
      }
    }
    EXPECT_EQ(buffered.Seek(7, 9), reference.Position()) << "an unknown origin moves nothing";
  }
}

}  // namespace
}  // namespace tarnwell
