// The places where the program's modes have the writer put its files (audio/output_place.h): a test decodes
// into a place that keeps nothing, and a resumed run (-n) writes into one that keeps the files that exist.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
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
  bool Keeps(const std::string& path, std::span<const std::uint8_t> header, std::uint64_t fileSize) override;
};

// True when a run that keeps existing files leaves path alone: something exists there, and it is not a file
// that an interrupted run of ours left unfinished for the sample whose whole file would start with header and
// be fileSize bytes long. Such a file starts with the zero placeholder where its header goes (a large sample's
// real header is written last), or is all zero and shorter than a header; or it starts with this very header
// (or a part of it) but has another size (a small sample goes out in one write, header first, which the
// interruption cut). Anything else, and what cannot be read, is the user's and is kept.
bool KeepsExistingOutput(const std::string& path, std::span<const std::uint8_t> header, std::uint64_t fileSize);

}  // namespace tarnwell
