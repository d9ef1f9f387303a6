/*
 * Tests for TFileStream: failed opens and creates throw EFOpenError or EFCreateError with the path
 * in the message, fmCreate truncates an existing file, and Seek, Read and ReadBuffer keep the
 * stream's position. ReplacementAttributes is checked against a table of existing attribute bits,
 * and then against real hidden, system and read-only files. Each test runs inside a ScratchDir, so
 * relative names resolve there.
 */
#include "platform/file_stream.h"

#include <gtest/gtest.h>

#include "streams/errors.h"
#include "support/scratch.h"

namespace tarnwell {
namespace {

TEST(TFileStream, OpeningFailuresNameTheFile) {
  test::ScratchDir scratch;
  test::MakeFolder("folder");
  try {
    TFileStream missing("missing.awd", fmOpenRead | fmShareDenyNone);
    ADD_FAILURE() << "opened a missing file";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Kind(), "EFOpenError");
    EXPECT_EQ(error.Message(), "Cannot open file missing.awd");
  }
  // A folder cannot be opened as a file either.
  EXPECT_THROW(TFileStream("folder", fmOpenRead | fmShareDenyNone), EFOpenError);
  try {
    TFileStream("no/such/folder/x.wav", fmCreate);
    ADD_FAILURE() << "created a file in a missing folder";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message(), "Cannot create file no/such/folder/x.wav");
  }
}

TEST(TFileStream, CreateReplacesAndSeeksByOrigin) {
  test::ScratchDir scratch;
  test::WriteFile("out.bin", std::string(100, 'x'));
  {
    // fmCreate over the 100-byte file truncates it, so Size below is 10.
    TFileStream out("out.bin", fmCreate);
    out.WriteBuffer("0123456789", 10);
    EXPECT_EQ(out.Seek(0, soFromCurrent), 10);
    // 10 bytes minus 3 from the end gives 7.
    EXPECT_EQ(out.Seek(-3, soFromEnd), 7);
    EXPECT_EQ(out.Seek(2, soFromBeginning), 2);
    EXPECT_EQ(out.Seek(3, soFromCurrent), 5);
    // Origin 3 is none of the three known origins.
    EXPECT_EQ(out.Seek(100, 3), 5) << "an unknown origin moves nothing";
    EXPECT_EQ(out.Size(), 10);
    EXPECT_EQ(out.Position(), 5);
  }
  TFileStream in("out.bin", fmOpenRead | fmShareDenyNone);
  char buffer[16] = {};
  EXPECT_EQ(in.Read(buffer, sizeof buffer), 10u);
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
  // At the end, Read returns 0 and does not throw, while ReadBuffer at position 8 throws because
  // only 2 of the 3 bytes are left.
  EXPECT_EQ(in.Read(buffer, sizeof buffer), 0u);
  in.SetPosition(8);
  EXPECT_THROW(in.ReadBuffer(buffer, 3), EReadError);
  // The position the stream keeps follows reads that come up short and seeks that the system refuses.
  EXPECT_EQ(in.Position(), 10);
  // 10 minus 20 would be -10, so the position stays at 10.
  EXPECT_EQ(in.Seek(-20, soFromCurrent), 10);
  // 10 minus 4 gives 6; reading "67" moves the position to 8.
  EXPECT_EQ(in.Seek(-4, soFromEnd), 6);
  EXPECT_EQ(in.Read(buffer, 2), 2u);
  EXPECT_EQ(std::string(buffer, 2), "67");
  EXPECT_EQ(in.Position(), 8);
}

// Windows refuses to replace a hidden or system file with a normal one; the program then creates it with the
// attributes it has. A read-only file is refused as Linux refuses a file without write permission.
TEST(TFileStream, ReplacementAttributesOfAnExistingFile) {
  // These are the Win32 FILE_ATTRIBUTE bit values.
  constexpr std::uint32_t kReadOnly = 0x1, kHidden = 0x2, kSystem = 0x4, kDirectory = 0x10, kArchive = 0x20,
                          kNormal = 0x80;
  // Only the hidden and system bits carry over; archive is dropped, and any read-only or directory
  // bit yields 0.
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {kNormal, 0},
      {kArchive, 0},
      {kHidden, kHidden},
      {kHidden | kArchive, kHidden},
      {kSystem, kSystem},
      {kHidden | kSystem | kArchive, kHidden | kSystem},
      {kHidden | kReadOnly, 0},
      {kReadOnly, 0},
      {kHidden | kDirectory, 0},
      {0xFFFFFFFF, 0},  // the attributes could not be read
  };
  for (const auto& [existing, replacement] : cases) {
    EXPECT_EQ(ReplacementAttributes(existing), replacement) << std::hex << existing;
  }
}

TEST(TFileStream, CreateReplacesHiddenAndSystemFiles) {
  if (!test::OnWindows()) GTEST_SKIP() << "Linux has no hidden or system attribute";
  test::ScratchDir scratch;
  // The third field, read-only, stays false; the first two are set singly and then together.
  for (const test::FileMarks marks : {test::FileMarks{true, false, false}, test::FileMarks{false, true, false},
                                      test::FileMarks{true, true, false}}) {
    test::WriteFile("old.wav", std::string(100, 'x'));
    ASSERT_TRUE(test::MarkFile("old.wav", marks));
    {
      TFileStream out("old.wav", fmCreate);
      out.WriteBuffer("new", 3);
    }
    EXPECT_EQ(test::ReadFile("old.wav"), std::vector<std::uint8_t>({'n', 'e', 'w'}));
    EXPECT_EQ(test::MarksOf("old.wav"), marks) << "the file keeps its attributes";
    // Clears the marks so the next round's WriteFile can replace the file.
    ASSERT_TRUE(test::MarkFile("old.wav", {}));
  }
}

TEST(TFileStream, CreateRefusesAReadOnlyFile) {
  test::ScratchDir scratch;
  test::WriteFile("kept.wav", "keep");
  ASSERT_TRUE(test::MarkFile("kept.wav", {false, false, true}));
  try {
    // Reaching this line means the create succeeded despite the read-only mark.
    TFileStream out("kept.wav", fmCreate);
    // Permissions do not bind every process: root on Linux writes what it likes.
    test::MarkFile("kept.wav", {});
    GTEST_SKIP() << "this process may write a file without write permission";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message(), "Cannot create file kept.wav");
    // Reason carries the system's explanation of the failure.
    EXPECT_FALSE(error.Reason().empty());
  }
  // The refused create left the contents untouched.
  EXPECT_EQ(test::ReadFile("kept.wav"), std::vector<std::uint8_t>({'k', 'e', 'e', 'p'}));
  test::MarkFile("kept.wav", {});
}

}  // namespace
}  // namespace tarnwell
