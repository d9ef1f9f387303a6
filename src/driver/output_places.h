// The places where the program's modes have the writer put its files (audio/output_place.h): a test decodes
// into a place that keeps nothing, and a resumed run (-n) writes into one that keeps the files that exist.
#pragma once

#include <memory>
#include <string>

#include "audio/output_place.h"

namespace tarnwell {

// Nothing made, nothing kept: every file's bytes go nowhere, and no folder is made.
class TTestOutput : public TOutputPlace {
 public:
  void PrepareFolder(const std::string&) override {}
  std::unique_ptr<TStream> Create(const std::string& path) override;
  bool MakesAhead() const override { return false; }
  std::unique_ptr<TStream> CreateNew(const std::string& path) override;
  void Remove(const std::string&) override {}
};

// The files themselves, save that what exists under a file's name is kept (see KeepsExistingOutput).
class TKeepingOutput : public TFileOutput {
 public:
  std::unique_ptr<TStream> Create(const std::string& path) override;
};

// True when a run that keeps existing files leaves path alone: something exists there, and it is not a file
// that an interrupted run of ours left unfinished. Such a file still starts with the zero placeholder where its
// header goes (the real header is written last), or is shorter than a header and all zero.
bool KeepsExistingOutput(const std::string& path);

}  // namespace tarnwell
