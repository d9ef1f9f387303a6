// The packcodec tool: encode and decode files, and its report line.
#include <gtest/gtest.h>

#include <random>

#include "support/scratch.h"

namespace tarnwell {
namespace {

TEST(Packcodec, EncodesAndDecodesFiles) {
  test::ScratchDir scratch;
  std::mt19937 random(21);
  std::vector<std::uint8_t> input(40000);
  // Values 0 to 15 only, so the input compresses.
  for (std::uint8_t& byte : input) byte = static_cast<std::uint8_t>(random() % 16);
  test::WriteFile("in.bin", input);

  test::ProgramResult result = test::RunBinary(TARNWELL_PACKCODEC, {"encode", "in.bin", "in.pk"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // The report line starts with the input size; the packed size after it is not fixed here.
  EXPECT_EQ(result.output.rfind("size 40000 packed ", 0), 0u) << result.output;
  result = test::RunBinary(TARNWELL_PACKCODEC, {"decode", "in.pk", "out.bin"});
  EXPECT_EQ(result.exitCode, 0);
  // 40000 bytes arrive as one full piece of 32768 and the rest, 7232.
  EXPECT_EQ(result.output, "result 0 pieces 32768 7232\n");
  EXPECT_EQ(test::ReadFile("out.bin"), input);

  // A cut stream: the bytes decoded before the cut are still written.
  std::vector<std::uint8_t> packed = test::ReadFile("in.pk");
  // Keeping half the packed bytes cuts the stream in its middle.
  packed.resize(packed.size() / 2);
  test::WriteFile("cut.pk", packed);
  result = test::RunBinary(TARNWELL_PACKCODEC, {"decode", "cut.pk", "cut.bin"});
  EXPECT_EQ(result.exitCode, 1);
  const std::vector<std::uint8_t> partial = test::ReadFile("cut.bin");
  // A cut reports result 2 and, as pieces, the bytes that reached the output file, which match the
  // input's start.
  EXPECT_EQ(result.output, "result 2 pieces " + std::to_string(partial.size()) + "\n");
  EXPECT_TRUE(std::equal(partial.begin(), partial.end(), input.begin()));

  EXPECT_EQ(test::RunBinary(TARNWELL_PACKCODEC, {"decode", "missing.pk", "x"}).exitCode, 1);
  // A missing input file gives exit code 1, an unknown command 2.
  EXPECT_EQ(test::RunBinary(TARNWELL_PACKCODEC, {"pack", "in.bin"}).exitCode, 2);
}

}  // namespace
}  // namespace tarnwell
