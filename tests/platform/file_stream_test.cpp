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
    TFileStream out("out.bin", fmCreate);
    out.WriteBuffer("0123456789", 10);
    EXPECT_EQ(out.Seek(0, soFromCurrent), 10);
    EXPECT_EQ(out.Seek(-3, soFromEnd), 7);
    EXPECT_EQ(out.Seek(2, soFromBeginning), 2);
    EXPECT_EQ(out.Seek(3, soFromCurrent), 5);
    EXPECT_EQ(out.Seek(100, 3), 5) << "an unknown origin moves nothing";
    EXPECT_EQ(out.Size(), 10);
    EXPECT_EQ(out.Position(), 5);
  }
  TFileStream in("out.bin", fmOpenRead | fmShareDenyNone);
  char buffer[16] = {};
  EXPECT_EQ(in.Read(buffer, sizeof buffer), 10u);
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
  EXPECT_EQ(in.Read(buffer, sizeof buffer), 0u);
  in.SetPosition(8);
  EXPECT_THROW(in.ReadBuffer(buffer, 3), EReadError);
  // The position the stream keeps follows reads that come up short and seeks that the system refuses.
  EXPECT_EQ(in.Position(), 10);
  EXPECT_EQ(in.Seek(-20, soFromCurrent), 10);
  EXPECT_EQ(in.Seek(-4, soFromEnd), 6);
  EXPECT_EQ(in.Read(buffer, 2), 2u);
  EXPECT_EQ(std::string(buffer, 2), "67");
  EXPECT_EQ(in.Position(), 8);
}

}  // namespace
}  // namespace tarnwell
