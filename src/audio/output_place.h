// The writer's two seams to the program that runs it: where the files go (TOutputPlace), and who hears of each
// sample as it starts and ends (TSampleListener). The writer knows nothing of what the program does with either:
// a test run hands it a place that discards, a resumed run one that keeps existing files, and the program prints
// every line from what it hears.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "audio/sound_summary.h"
#include "streams/stream.h"

namespace tarnwell {

class TOutputPlace {
 public:
  virtual ~TOutputPlace() = default;

  // Before a pass writes into folder (and its parents): makes it where the place makes files. A folder that
  // cannot be made is not reported here; it shows when the first file is created in it.
  virtual void PrepareFolder(const std::string& folder) = 0;
  // In the sample's turn, before its file is made: true when the place keeps what exists under path instead
  // (nothing is written, and the sample is heard of as kept). header and fileSize are what the file will hold
  // when it is whole: its first 46 bytes and its size.
  virtual bool Keeps(const std::string& path, std::span<const std::uint8_t> header, std::uint64_t fileSize) {
    (void)path, (void)header, (void)fileSize;
    return false;
  }
  // In the sample's turn: the stream the file at path is written to. Raises EFCreateError when the file cannot
  // be made.
  virtual std::unique_ptr<TStream> Create(const std::string& path) = 0;
  // Whether files may be made ahead of their turn through CreateNew and Remove; when false they are never
  // called.
  virtual bool MakesAhead() const = 0;
  // On any thread: a file made only when nothing has its name yet, else EFCreateError; so the file is known to
  // be the writer's own, and Remove may undo it.
  virtual std::unique_ptr<TStream> CreateNew(const std::string& path) = 0;
  virtual void Remove(const std::string& path) = 0;
};

// The files themselves: every folder made, every file created and replacing one that exists, files made ahead
// where nothing has their name.
class TFileOutput : public TOutputPlace {
 public:
  void PrepareFolder(const std::string& folder) override;
  std::unique_ptr<TStream> Create(const std::string& path) override;
  bool MakesAhead() const override { return true; }
  std::unique_ptr<TStream> CreateNew(const std::string& path) override;
  void Remove(const std::string& path) override;
};

// One place of that kind for everyone who writes the files themselves.
TFileOutput& FileOutput();

// A sample as the writer starts it in its turn, before its file is created.
struct SampleStart {
  std::size_t key = 0;  // what the caller gave the sample to be known by
  const std::string& path;
};

// A sample as the writer finished it: its file closed (or kept) and whole.
struct SampleEnd {
  std::size_t key = 0;
  const std::string& path;
  std::uint32_t id = 0;
  bool decoded = true;             // false for a codec other than IMA ADPCM: a header-only file
  std::uint32_t codedBytes = 0;    // the sample's dataSize
  std::uint64_t bytesMissing = 0;  // coded bytes that the archive did not deliver, decoded as zeros
  bool kept = false;               // the place kept what existed under path: nothing was written
  std::uint64_t fileBytes = 0;     // the size of the file written (0 when kept)
  // The decoded sound in brief, when the writer was asked to sum it up and the sample was decoded.
  const SoundSummary* summary = nullptr;
};

// Hears of every sample the writer starts and finishes, in the order of the samples, on the thread that
// carries out the writer's effects; while the writer works, nobody else uses the listener. A sample whose
// effects fail is heard of as started but never as ended: the writer's error follows.
class TSampleListener {
 public:
  virtual ~TSampleListener() = default;
  virtual void SampleStarted(const SampleStart& sample) = 0;
  virtual void SampleEnded(const SampleEnd& sample) = 0;
};

}  // namespace tarnwell
