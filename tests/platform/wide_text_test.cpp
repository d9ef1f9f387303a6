/*
 * Checks that UTF-8 and UTF-16 conversions give each other back for names in several scripts, a
 * surrogate pair and a lone surrogate, and that bytes which are not UTF-8 turn into U+FFFD.
 */
#include "platform/wide_text.h"

#include <gtest/gtest.h>

namespace tarnwell {
namespace {

TEST(WideText, NamesInAnyScriptGoBothWays) {
  struct {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  } const cases[] = {
      {"ASCII", "sfx.awd", u"sfx.awd"},
      {"Latin", "café.awd", u"caf\u00E9.awd"},
      {"Cyrillic", "звук.awd", u"\u0437\u0432\u0443\u043A.awd"},
      {"CJK", "音效.awd", u"\u97F3\u6548.awd"},
      {"beyond 16 bits: a surrogate pair", "\xF0\x9F\x8E\xB5.awd", u"\xD83C\xDFB5.awd"},
      {"a lone surrogate, as Windows names may hold", "a\xED\xA0\x80z", std::u16string{u'a', 0xD800, u'z'}},
      {"empty", "", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.what;
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.what;
  }
  // A surrogate pair joins into one code point, while a lone surrogate passes through as its own
  // value.
  EXPECT_EQ(Utf16ToCodePoints(u"\xD83C\xDFB5\xD800!"), (std::u32string{0x1F3B5, 0xD800, u'!'}));
}

TEST(WideText, BytesThatAreNoUtf8BecomeReplacements) {
  struct {
    const char* what;
    std::string bytes;
    std::u16string utf16;
  } const cases[] = {
      {"a continuation byte alone", "a\x80z", u"a\uFFFDz"},
      {"a sequence cut short", "a\xD0", u"a\uFFFD"},
      {"an overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"a lead byte before ASCII", "\xE9z", u"\uFFFDz"},
  };
  // Only one direction is checked, since replacements cannot give back the bytes; each byte of a
  // rejected sequence becomes one replacement.
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.bytes), c.utf16) << c.what;
}

}  // namespace
}  // namespace tarnwell
