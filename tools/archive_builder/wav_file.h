// Reading and writing plain 16-bit PCM WAV files for the builder's command line: the sources that archives
// are built from, and the synthesised audio that examples start from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive_builder/synth.h"

namespace tarnwell::builder {

// The samples of a RIFF/WAVE file of 16-bit PCM with one or two channels (format tag 1, or the extensible tag
// with a PCM sub-format). Anything else gives no value and sets error to a short reason.
std::optional<Pcm> ParsePcmWav(const std::vector<std::uint8_t>& bytes, std::string& error);

// A canonical 44-byte-header file of pcm.
std::vector<std::uint8_t> MakePcmWav(const Pcm& pcm);

}  // namespace tarnwell::builder
