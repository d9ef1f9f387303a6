// The 18 message texts, byte for byte, in index order (see messages/message_table.h for their use). They are
// build input only: the build packs them into the PackedBlock, and the program holds them in no other form.
// Mind the blanks at the ends of messages 2, 3, 4, 13 and 16 and the backslashes that end 10, 11 and 12.
#pragma once

#include <string_view>

namespace tarnwell::packer {

inline constexpr std::string_view kMessageTexts[] = {
    "Quillmere AWD->WAV converter v1.0.0",
    "Usage : tarnwell <filename.awd|filename.awd.clz>",
    "Processing ",
    " (uncompressed AudioWAD file)",
    " (compressed AudioWAD file)",
    ".aob",
    ".sti",
    ".srd",
    ".std",
    ".scd",
    "_samples_srd\\",
    "_streams_std\\",
    "_streams_scd\\",
    "Unable to open file ",
    "Ok",
    "Unknown data format",
    "Unpacking ",
    ".wav",
};

}  // namespace tarnwell::packer
