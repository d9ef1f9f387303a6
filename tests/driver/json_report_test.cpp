#include "driver/json_report.h"

#include <gtest/gtest.h>

namespace tarnwell {
namespace {

TEST(JsonReport, Utf8Validity) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain.awd", true},
      {"caf\xC3\xA9.awd", true},            // U+00E9
      {"\xE2\x82\xAC", true},               // U+20AC
      {"\xF0\x9F\x8E\xB5", true},           // U+1F3B5
      {"\xF4\x8F\xBF\xBF", true},           // U+10FFFF, the last one
      {"b\xFF.awd", false},                 // a byte no UTF-8 has
      {"\xC3", false},                      // cut short
      {"\xE2\x82", false},
      {"\xC0\xAF", false},                  // overlong forms
      {"\xE0\x80\xAF", false},
      {"\xF0\x80\x80\xAF", false},
      {"\xED\xA0\x80", false},              // a surrogate
      {"\xF4\x90\x80\x80", false},          // above U+10FFFF
      {"\x80", false},                      // a continuation byte alone
      {std::string("nul\0byte", 8), true},  // valid, and JSON escapes it
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(IsValidUtf8(text), valid) << testing::PrintToString(text);
}

// Whatever bytes a name holds, the document is made (nlohmann-json refuses invalid UTF-8) and keeps them in hex.
TEST(JsonReport, ByteStringsComeOutLosslessly) {
  ArchiveReport archive;
  archive.name = "b\xFF\xC3.awd";
  archive.path = "dir/" + archive.name;
  archive.kind = ArchiveKind::kPlain;
  archive.error = ErrorReport{"EFCreateError", "Cannot create file b\xFF_samples_srd/00000001.wav", ""};
  const std::string json = JsonReport(RunMode::kExtract, std::string("out\xFE"), {archive}, std::nullopt);
  EXPECT_TRUE(IsValidUtf8(json));
  EXPECT_NE(json.find("\"name\": \"b\\ufffd\\ufffd.awd\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"nameHex\": \"62ffc32e617764\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"pathHex\": \"6469722f62ffc32e617764\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"outputDirHex\": \"6f7574fe\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"messageHex\": "), std::string::npos) << json;
  EXPECT_EQ(json.find("\"kindHex\""), std::string::npos) << json;
}

// The document is ASCII, so that a reader that decodes a program's output in its console's code page (Windows
// PowerShell 5.1, cmd's more) reads it right: names in any script come as \u escapes, a pair of them above
// U+FFFF.
TEST(JsonReport, NamesInAnyScriptAreEscapedToAscii) {
  ArchiveReport archive;
  archive.name = "\xD0\xB7\xD0\xB2\xD1\x83\xD0\xBA \xE9\x9F\xB3\xE6\x95\x88 \xF0\x9F\x8E\xB5.awd";  // звук 音效 U+1F3B5
  archive.path = "caf\xC3\xA9/" + archive.name;
  archive.kind = ArchiveKind::kPlain;
  const std::string json = JsonReport(RunMode::kList, std::nullopt, {archive}, std::nullopt);
  for (const char c : json) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << json;
  EXPECT_NE(json.find("\"name\": \"\\u0437\\u0432\\u0443\\u043a \\u97f3\\u6548 \\ud83c\\udfb5.awd\""),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"path\": \"caf\\u00e9/"), std::string::npos) << json;
  EXPECT_EQ(json.find("Hex\""), std::string::npos) << "valid UTF-8 needs no bytes in hex: " << json;
}

}  // namespace
}  // namespace tarnwell
