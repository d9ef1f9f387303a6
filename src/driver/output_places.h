// The places where the program's modes have the writer put its files (audio/output_place.h): a test decodes
// into a place that keeps nothing, a resumed run (-n) writes into one that keeps the files that exist, and -p
// into one that sends the file to standard output.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "audio/output_place.h"
#include "audio/wav_format.h"
#include "platform/console.h"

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

// The file goes to standard output (-p), which cannot seek: the writer's zero placeholder header is sent as the
// header the file will have (which the place heard of before the file was made, through Keeps), the data as it
// comes, and the real header that the writer writes last over the placeholder is not sent again. So the pipe
// gets exactly the file that the writer would have left on disk, sizes and all, in one pass. No folder is made
// and nothing is made ahead.
class TStandardOutputPlace : public TOutputPlace {
 public:
  // out: the console of standard output, which must not be an interactive terminal (TConsole::Write).
  explicit TStandardOutputPlace(TConsole& out) : out_(out) {}

  void PrepareFolder(const std::string&) override {}
  bool Keeps(const std::string& path, std::span<const std::uint8_t> header, std::uint64_t fileSize) override;
  std::unique_ptr<TStream> Create(const std::string& path) override;
  bool MakesAhead() const override { return false; }
  std::unique_ptr<TStream> CreateNew(const std::string& path) override;
  void Remove(const std::string&) override {}

 private:
  TConsole& out_;
  std::array<std::uint8_t, kWavHeaderBytes> header_{};
};

// True when a run that keeps existing files leaves path alone: something exists there, and it is not a file
// that an interrupted run of ours left unfinished for the sample whose whole file would start with header and
// be fileSize bytes long. Such a file starts with the zero placeholder where its header goes (a large sample's
// real header is written last), or is all zero and shorter than a header; or it starts with this very header
// (or a part of it) but has another size (a small sample goes out in one write, header first, which the
// interruption cut). Anything else, and what cannot be read, is the user's and is kept.
bool KeepsExistingOutput(const std::string& path, std::span<const std::uint8_t> header, std::uint64_t fileSize);

}  // namespace tarnwell
