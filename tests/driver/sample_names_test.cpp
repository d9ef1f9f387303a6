/*
 * Checks the parser for names files and the file names built from sample names. Parse reads
 * tab-separated archive, id and name lines and writes what is wrong with a bad line into the fault
 * string. NameOf looks a name up by archive name and id. SampleWavPath joins a folder, the id as
 * eight upper-case hex digits and a cleaned name into a .wav path.
 */
#include "driver/sample_names.h"

#include <gtest/gtest.h>

#include "audio/wav_format.h"

namespace tarnwell {
namespace {

TEST(SampleNames, ReadsWhatThePageExportsAndWhatPeopleWrite) {
  std::string fault;
  // The text opens with a UTF-8 byte order mark and mixes CRLF and LF endings with a comment and a
  // blank line. An empty archive field matches any archive, "music.*" matches "music.awd.clz", and
  // id digits match in either case.
  const TSampleNames names = TSampleNames::Parse(
      "\xEF\xBB\xBF# tarnwell names: archive\tid\tname\r\n"
      "sfx.awd\t0000002a\tdoor creak\r\n"
      "\n"
      "music.*\t00002000\ttheme, loud\n"
      "\t0000002A\tanywhere\n"
      "sfx.awd\t0000002A\tnever: the first line that matches wins\n",
      &fault);
  EXPECT_EQ(fault, "");
  EXPECT_EQ(names.NameOf("sfx.awd", 0x2A), "door creak");
  EXPECT_EQ(names.NameOf("other.awd", 0x2A), "anywhere");
  EXPECT_EQ(names.NameOf("music.awd.clz", 0x2000), "theme, loud");
  // An id that no line matches gives nullopt, not an empty name.
  EXPECT_EQ(names.NameOf("sfx.awd", 0x2B), std::nullopt);
}

TEST(SampleNames, AMalformedLineIsNamedWithWhatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {"a\t0000002A\n", "line 1: expected archive, id and name separated by tabs, found 2 fields"},
      {"# comment\na\t2A\tname\n", "line 2: the id \"2A\" is not 8 hexadecimal digits"},
      {"a\t0000002G\tname\n", "line 1: the id \"0000002G\" is not 8 hexadecimal digits"},
      {"a\t0000002A\t \n", "line 1: the name is empty"},
      {"a\t0000002A\tname\textra\n", "line 1: expected archive, id and name separated by tabs, found 4 fields"},
      {"a\t0000002A\tn\xFF\n", "line 1: not UTF-8 text"},
  };
  // Each fault names its line from 1, counting comment lines, as the second case shows.
  for (const auto& [text, expected] : cases) {
    std::string fault;
    TSampleNames::Parse(text, &fault);
    EXPECT_EQ(fault, expected) << text;
  }
}

// A name becomes part of a file name that either system takes.
TEST(SampleNames, FileNamesSafeOnEverySystem) {
  // Unsafe characters, control characters and trailing dots or spaces become underscores. A
  // reserved device name such as con or LPT1, even with an extension, gets a leading underscore,
  // but COM10 does not.
  const std::pair<std::string_view, std::string> cases[] = {
      {"door creak", "0000002A door creak.wav"},
      {"a/b\\c:d*e?f\"g<h>i|j", "0000002A a_b_c_d_e_f_g_h_i_j.wav"},
      {"tab\there\x7F", "0000002A tab_here_.wav"},
      {"ends with dots..", "0000002A ends with dots__.wav"},
      {"ends with space ", "0000002A ends with space_.wav"},
      {"con", "0000002A _con.wav"},
      {"LPT1.txt", "0000002A _LPT1.txt.wav"},
      {"COM10", "0000002A COM10.wav"},
      {"звук 音效 🔔", "0000002A звук 音效 🔔.wav"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(SampleWavPath("", 0x2A, name), expected) << name;
  // A long name is cut at a character's start.
  const std::string longName = std::string(99, 'a') + "é" + std::string(50, 'b');
  // The result ends before the two-byte é rather than inside it.
  EXPECT_EQ(SafeNamePart(longName), std::string(99, 'a'));
  EXPECT_EQ(SampleWavPath("o/", 0x2A), "o/0000002A.wav");
}

}  // namespace
}  // namespace tarnwell
