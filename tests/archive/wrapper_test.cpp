#include "archive/wrapper.h"

#include <gtest/gtest.h>

#include <numeric>

#include "streams/errors.h"
#include "support/scratch.h"

namespace tarnwell {
namespace {

// A file of 64 bytes: "PREF" followed by the bytes 4 to 63, each byte its own offset.
constexpr std::int64_t kFileBytes = 64;

void WriteWindowFile(const std::string& path) {
  std::vector<std::uint8_t> bytes(kFileBytes);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  std::copy_n("PREF", 4, bytes.begin());
  test::WriteFile(path, bytes);
}

TEST(TWrapper, SeeksKeepTheFileAtBasePlusPosition) {
  test::ScratchDir scratch;
  WriteWindowFile("w.clz");
  TWrapper wrapper("w.clz");
  wrapper.SetWindow(4, kFileBytes - 4);
  EXPECT_EQ(wrapper.FilePosition(), 0) << "SetWindow does not move the file";
  EXPECT_EQ(wrapper.Position(), 0);
  EXPECT_EQ(wrapper.FilePosition(), 4) << "reading Position puts the file at the window's start";

  struct {
    std::int64_t offset;
    std::uint16_t origin;
    std::int64_t position;  // returned, and afterwards the file stands at 4 + position
  } const steps[] = {
      {0, soFromBeginning, 0},
      {0, soFromEnd, kFileBytes - 4},
      {-4, soFromBeginning, -4},
      {10, soFromCurrent, 6},
      {1000, 3, 6},                 // an unknown origin moves nothing
      {-10, soFromCurrent, -4},
      {-100, soFromBeginning, -4},  // the file cannot go before its start and stays
      {-30, soFromEnd, kFileBytes - 34},
      {8, soFromEnd, kFileBytes + 4},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(wrapper.Seek(step.offset, step.origin), step.position) << step.offset << "/" << step.origin;
    EXPECT_EQ(wrapper.FilePosition(), 4 + step.position) << step.offset << "/" << step.origin;
  }
}

TEST(TWrapper, ReadsStopAtTheWindowsEnd) {
  test::ScratchDir scratch;
  WriteWindowFile("w.clz");
  TWrapper wrapper("w.clz");
  std::uint8_t buffer[100] = {};

  // Before its window is set, a window is empty.
  EXPECT_EQ(wrapper.Read(buffer, 1), 0u);

  wrapper.SetWindow(4, kFileBytes - 4);
  // Read takes the file where it stands: right after SetWindow, that is still the file's start.
  ASSERT_EQ(wrapper.Read(buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, buffer + 4), "PREF");

  EXPECT_EQ(wrapper.Seek(-30, soFromEnd), kFileBytes - 34);
  EXPECT_EQ(wrapper.Read(buffer, sizeof buffer), 30u);
  EXPECT_EQ(buffer[0], kFileBytes - 30);
  EXPECT_EQ(buffer[29], kFileBytes - 1);
  EXPECT_EQ(wrapper.Position(), kFileBytes - 4);
  EXPECT_EQ(wrapper.Read(buffer, sizeof buffer), 0u);

  // A window that ends before the file does: the bytes after it are not delivered.
  wrapper.SetWindow(10, 5);
  wrapper.Seek(0, soFromBeginning);
  EXPECT_EQ(wrapper.Read(buffer, sizeof buffer), 5u);
  EXPECT_EQ(buffer[0], 10);
  EXPECT_EQ(buffer[4], 14);
  EXPECT_EQ(wrapper.Read(buffer, sizeof buffer), 0u);

  // A window longer than the file: what the file has, then nothing; a position past the window reads nothing.
  wrapper.SetWindow(60, 100);
  wrapper.Seek(0, soFromBeginning);
  EXPECT_EQ(wrapper.Read(buffer, sizeof buffer), 4u);
  EXPECT_EQ(wrapper.Position(), 4);
  wrapper.Seek(200, soFromBeginning);
  EXPECT_EQ(wrapper.Read(buffer, sizeof buffer), 0u);
}

// Windows of files above 4 GiB keep their 64-bit lengths.
TEST(TWrapper, WindowArithmeticIs64Bit) {
  test::ScratchDir scratch;
  WriteWindowFile("w.clz");
  TWrapper wrapper("w.clz");
  const std::int64_t length = (std::int64_t{5} << 30) + 3;
  wrapper.SetWindow(4, length);
  EXPECT_EQ(wrapper.Seek(0, soFromEnd), length);
  EXPECT_EQ(wrapper.FilePosition(), length + 4);
  EXPECT_EQ(wrapper.Seek(-length, soFromCurrent), 0);
}

TEST(TWrapper, RefusesWritesAndNamesAFileItCannotOpen) {
  test::ScratchDir scratch;
  WriteWindowFile("w.clz");
  TWrapper wrapper("w.clz");
  try {
    wrapper.Write("x", 1);
    ADD_FAILURE() << "wrote to a read-only window";
  } catch (const EStreamError& error) {
    EXPECT_EQ(error.Message(), "Invalid stream operation");
  }
  try {
    TWrapper missing("missing.clz");
    ADD_FAILURE() << "opened a missing file";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), "Cannot open file missing.clz");
  }
}

}  // namespace
}  // namespace tarnwell
