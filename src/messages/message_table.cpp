#include "messages/message_table.h"

namespace tarnwell {
namespace {

constexpr const char* kTexts[kMessageCount] = {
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

const char* const* gTable = nullptr;

}  // namespace

bool LoadMessageTable() {
  gTable = kTexts;
  return true;
}

void ReleaseMessageTable() { gTable = nullptr; }

const char* Message(int index) { return gTable[index]; }

}  // namespace tarnwell
