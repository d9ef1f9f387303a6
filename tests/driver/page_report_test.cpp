// The audition page of --html: what the page's data says of every sample, read back from the page.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "archive_builder/sample_archive.h"
#include "support/pattern.h"
#include "support/scratch.h"

namespace tarnwell {
namespace {

using Json = nlohmann::json;

// The data block of the page at path.
Json PageData(const std::string& path) {
  const std::vector<std::uint8_t> bytes = test::ReadFile(path);
  const std::string page(bytes.begin(), bytes.end());
  const std::string open = "<script id=\"tarnwell-data\" type=\"application/json\">";
  const std::size_t start = page.find(open);
  EXPECT_NE(start, std::string::npos);
  const std::size_t end = page.find("</script>", start);
  return Json::parse(page.substr(start + open.size(), end - start - open.size()));
}

// Samples of pass 1: noise, the same noise again, silence, another codec, and more noise; pass 2, at the end of
// the file: noise that the names file names, whose data the archive lacks in part.
std::vector<std::uint8_t> Archive() {
  builder::ArchivePlan plan;
  const auto add = [&](std::uint32_t id, int pass, std::vector<std::uint8_t> data, std::uint8_t codec = 2) {
    builder::PlannedSample sample;
    sample.entry.id = id;
    sample.entry.codec = codec;
    sample.pass = pass;
    sample.data = std::move(data);
    plan.samples.push_back(sample);
  };
  add(0x10, 1, test::PatternBytes(800, 1));
  add(0x11, 1, test::PatternBytes(800, 1));
  add(0x12, 1, std::vector<std::uint8_t>(500, 0));
  add(0x13, 1, test::PatternBytes(300, 3), 7);
  add(0x20, 2, test::PatternBytes(600, 4));
  add(0x14, 1, test::PatternBytes(900, 5));
  std::vector<std::uint8_t> bytes = builder::BuildArchive(plan);
  bytes.resize(bytes.size() - 100);  // the last sample of the file, 00000020, lacks 100 bytes
  return bytes;
}

TEST(PageReport, EverySampleWithItsFiguresAndFlags) {
  test::ScratchDir scratch;
  test::WriteFile("snd.awd", Archive());
  test::WriteFile("names.tsv", std::string("snd.awd\t00000020\tdoor creak\n"));
  const test::ProgramResult result =
      test::RunInProcess({"--html", "pages/page.html", "--names", "names.tsv", "-d", "out", "snd.awd"});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  const Json data = PageData("pages/page.html");
  ASSERT_EQ(data["archives"].size(), 1u);
  EXPECT_EQ(data["archives"][0]["name"], "snd.awd");
  EXPECT_EQ(data["archives"][0]["folders"], Json::array({"../out/snd_samples_srd/", "../out/snd_streams_std/", ""}));
  const Json& rows = data["samples"];
  ASSERT_EQ(rows.size(), 6u);
  // [a, p, id, rate, ch, frames, peak, flags, same, wave, file, name]
  const auto row = [&](std::size_t i) { return rows[i]; };
  EXPECT_EQ(row(0)[2], "00000010");
  EXPECT_EQ(row(0)[5], 1600);
  EXPECT_TRUE(row(0)[6].is_number_integer());
  EXPECT_EQ(row(0)[7], 0);
  EXPECT_EQ(row(0)[9].get<std::string>().size(), 88u);  // 64 bytes in base64
  EXPECT_EQ(row(1)[8], 0);                             // the same audio as the first
  EXPECT_EQ(row(2)[7], 1);                             // silent
  EXPECT_TRUE(row(2)[6].is_null());
  EXPECT_EQ(row(3)[7], 4);                             // another codec: nothing to play
  EXPECT_EQ(row(4)[2], "00000014");
  EXPECT_EQ(row(4)[7], 0);
  EXPECT_EQ(row(5)[1], 2);
  EXPECT_EQ(row(5)[7], 2);                             // cut short
  EXPECT_EQ(row(5)[10], "00000020 door creak.wav");
  EXPECT_EQ(row(5)[11], "door creak");
  EXPECT_TRUE(test::FileExists("out/snd_streams_std/00000020 door creak.wav"));
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(row(i)[10], "") << i;
}

// With -n, kept files are still decoded for their figures, and flagged.
TEST(PageReport, KeptFilesAreSummedUpToo) {
  test::ScratchDir scratch;
  test::WriteFile("snd.awd", Archive());
  ASSERT_EQ(test::RunInProcess({"snd.awd"}).exitCode, 0);
  EXPECT_EQ(test::RunInProcess({"-n", "--html", "page.html", "snd.awd"}).exitCode, 0);
  const Json data = PageData("page.html");
  EXPECT_EQ(data["archives"][0]["folders"][0], "snd_samples_srd/");
  EXPECT_EQ(data["samples"][0][7], 8);
  EXPECT_EQ(data["samples"][0][9].get<std::string>().size(), 88u);
}

// At game scale the page takes little room per sample.
TEST(PageReport, AtMost200BytesASample) {
  test::ScratchDir scratch;
  builder::ArchivePlan plan;
  for (std::uint32_t id = 0; id < 2000; ++id) {
    builder::PlannedSample sample;
    sample.entry.id = 0x10000 + id;
    sample.data = test::PatternBytes(100 + id % 300, id);
    plan.samples.push_back(sample);
  }
  test::WriteFile("many.awd", builder::BuildArchive(plan));
  ASSERT_EQ(test::RunInProcess({"--html", "empty.html", "nothing.awd"}).exitCode, 1);
  ASSERT_EQ(test::RunInProcess({"-q", "--html", "page.html", "many.awd"}).exitCode, 0);
  const double perSample =
      (static_cast<double>(test::FileSize("page.html")) - static_cast<double>(test::FileSize("empty.html"))) / 2000;
  EXPECT_LE(perSample, 200.0);
  std::printf("the page takes %.1f bytes a sample\n", perSample);
}

}  // namespace
}  // namespace tarnwell
