// Sizes, durations and counts as people read them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwell {

// "512 B" below 1024 bytes; above, one decimal in the largest binary unit that keeps the number at 1 or more:
// "10.8 KiB", "3.0 MiB", "1.2 GiB".
std::string FormatBytes(std::uint64_t bytes);

// Minutes, seconds and hundredths: "0:01.50", "12:03.25"; from an hour on, hours first: "1:02:03.00".
std::string FormatDuration(double seconds);

// A count and its word: "1 sample", "2 samples"; a word whose plural is not made with "s" gives it.
std::string Plural(std::uint64_t count, const std::string& word, const std::string& plural = "");

// The columns that text (UTF-8) takes on a terminal: 2 for the wide characters of East Asian scripts and most
// emoji, 0 for combining marks and joiners, 1 for anything else (a byte that is no UTF-8 too).
std::size_t DisplayWidth(std::string_view text);

// text cut to at most columns columns by leaving out its start, "..." in its place ("...music/sfx.awd"), with
// each control character and each byte that is no UTF-8 shown as '?': a name safe to show on one line.
std::string FitToColumns(std::string_view text, std::size_t columns);

}  // namespace tarnwell
