/*
 * Backs the output place with the real file system, through the platform folder and file-stream
 * helpers, and gives everyone one shared instance.
 */
#include "audio/output_place.h"

#include "platform/file_stream.h"
#include "platform/folders.h"

namespace tarnwell {

void TFileOutput::PrepareFolder(const std::string& folder) { MakeFolders(folder); }

std::unique_ptr<TStream> TFileOutput::Create(const std::string& path) {
  return std::make_unique<TFileStream>(path, fmCreate);
}

std::unique_ptr<TStream> TFileOutput::CreateNew(const std::string& path) {
  return std::make_unique<TFileStream>(path, fmCreateNew);
}

void TFileOutput::Remove(const std::string& path) { RemoveFile(path); }

TFileOutput& FileOutput() {
  // Built on first call, once, even across threads.
  static TFileOutput place;
  return place;
}

}  // namespace tarnwell
