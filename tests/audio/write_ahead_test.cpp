// Files made ahead of their turn must never show: on a disk that fills up at any byte, with files that cannot be
// created, files that exist already and two samples under one name, the writer with threads that make files
// ahead prints the same text, raises the same error and leaves the same files as the writer that makes every
// file within its call. The disk is a stand-in in memory whose room all files share, so that a file made ahead
// can take room that an earlier sample needs: the writer must give it back before a failure stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "audio/wav_writer.h"
#include "streams/errors.h"
#include "streams/memory_stream.h"
#include "support/line_printer.h"
#include "support/pattern.h"
#include "support/scripted_output.h"

namespace tarnwell {
namespace {

class FakeDisk {
 public:
  explicit FakeDisk(std::size_t room) : room_(room) {}

  // Creates path, replacing what is there; EFCreateError for a path in refused.
  std::unique_ptr<TStream> Create(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (refused.count(path) != 0) throw EFCreateError(path);
    room_ += files_[path].size();
    files_[path].clear();
    return std::make_unique<File>(*this, path);
  }
  // Creates path only when nothing has that name yet.
  std::unique_ptr<TStream> CreateNew(const std::string& path) {
    {
      std::lock_guard lock(mutex_);
      if (files_.count(path) != 0) throw EFCreateError(path);
    }
    return Create(path);
  }
  void Remove(const std::string& path) {
    std::lock_guard lock(mutex_);
    room_ += files_[path].size();
    files_.erase(path);
  }
  std::map<std::string, std::vector<std::uint8_t>> Files() {
    std::lock_guard lock(mutex_);
    return files_;
  }
  void Put(const std::string& path, std::vector<std::uint8_t> bytes) {
    room_ -= bytes.size();
    files_[path] = std::move(bytes);
  }

  std::set<std::string> refused;

 private:
  // A file on the disk: a write that meets the full disk takes what fits and comes back short.
  class File : public TStream {
   public:
    File(FakeDisk& disk, std::string path) : disk_(disk), path_(std::move(path)) {}
    std::size_t Read(void*, std::size_t) override { return 0; }
    std::size_t Write(const void* buffer, std::size_t count) override {
      std::lock_guard lock(disk_.mutex_);
      std::vector<std::uint8_t>& bytes = disk_.files_[path_];
      const std::size_t end = static_cast<std::size_t>(position_) + count;
      if (end > bytes.size()) {
        const std::size_t growth = std::min(end - bytes.size(), disk_.room_);
        count -= end - bytes.size() - growth;
        disk_.room_ -= growth;
        bytes.resize(bytes.size() + growth);
      }
      std::copy_n(static_cast<const std::uint8_t*>(buffer), count, bytes.begin() + position_);
      position_ += static_cast<std::int64_t>(count);
      return count;
    }
    std::int64_t Seek(std::int64_t offset, std::uint16_t origin) override {
      if (origin == soFromBeginning) position_ = offset;
      if (origin == soFromCurrent) position_ += offset;
      return position_;
    }

   private:
    FakeDisk& disk_;
    std::string path_;
    std::int64_t position_ = 0;
  };

  std::mutex mutex_;
  std::size_t room_;
  std::map<std::string, std::vector<std::uint8_t>> files_;
};

// Samples of one chunk or none, a header-only one, one of several chunks, and two pairs that share an id: two
// of one chunk, and one of several chunks (always made in its turn) with a small one after it.
const std::vector<WavSample> kSamples = [] {
  std::vector<WavSample> samples;
  const std::uint32_t sizes[] = {40, 7, 0, 300, 1, 33000, 64, 2, 900, 5, 120, 3, 77, 11};
  for (std::uint32_t i = 0; i < std::size(sizes); ++i) {
    samples.push_back({i + 1, 22050, static_cast<std::uint8_t>(i == 3 ? 5 : 2), 16,
                       static_cast<std::uint8_t>(i % 3 == 0 ? 2 : 1), sizes[i]});
  }
  samples[11].id = samples[8].id;
  samples[9].id = samples[5].id;
  return samples;
}();

struct Outcome {
  std::string console;
  std::string error;
  std::map<std::string, std::vector<std::uint8_t>> files;
  bool operator==(const Outcome&) const = default;
};

// Writes samples as a pass does, with aheadThreads (none: every file within its call) on disk, from an
// archive of archiveBytes.
Outcome WriteAll(FakeDisk& disk, std::size_t aheadThreads, const std::vector<WavSample>& samples = kSamples,
                 std::size_t archiveBytes = 40000) {
  TMemoryStream archive(test::PatternBytes(archiveBytes));
  Outcome outcome;
  {
    test::TScriptedOutput place;
    place.create = [&](const std::string& path) { return disk.Create(path); };
    place.createNew = [&](const std::string& path) { return disk.CreateNew(path); };
    place.remove = [&](const std::string& path) { disk.Remove(path); };
    test::TLinePrinter lines(outcome.console);
    WavWriter writer(place, &lines, aheadThreads > 0, aheadThreads);
    try {
      try {
        for (const WavSample& sample : samples) QueueSampleWav(sample, SampleWavPath("d/", sample.id), 0, archive, writer);
      } catch (...) {
        writer.output.WaitAndRethrow(std::current_exception());
      }
      writer.output.Wait();
    } catch (const Exception& error) {
      outcome.error = error.Kind() + ": " + error.Message();
    }
  }
  outcome.files = disk.Files();
  return outcome;
}

std::size_t AllBytes() {
  FakeDisk disk(SIZE_MAX / 2);
  std::size_t total = 0;
  for (const auto& [path, bytes] : WriteAll(disk, 0).files) total += bytes.size();
  return total;
}

TEST(WriteAhead, ADiskThatFillsUpAtAnyByteGivesTheSameOutcome) {
  const std::size_t total = AllBytes();
  std::size_t failures = 0;
  for (std::size_t room = 0; room <= total; room += room < 400 ? 7 : 613) {
    FakeDisk within(room);
    const Outcome expected = WriteAll(within, 0);
    failures += !expected.error.empty();
    for (const std::size_t threads : {1, 3}) {
      FakeDisk ahead(room);
      EXPECT_EQ(WriteAll(ahead, threads), expected) << room << " bytes of room, " << threads << " threads";
    }
  }
  EXPECT_GT(failures, 20u) << "the sweep should meet the full disk in most samples";
}

TEST(WriteAhead, RefusedNamesExistingFilesAndSharedNamesGiveTheSameOutcome) {
  struct {
    const char* what;
    std::vector<std::string> refused;
    std::vector<std::string> existing;
  } const cases[] = {
      {"the third file cannot be created", {"d/00000003.wav"}, {}},
      {"a file of another codec cannot be created", {"d/00000004.wav"}, {}},
      {"the last file cannot be created", {"d/0000000E.wav"}, {}},
      {"files exist already", {}, {"d/00000002.wav", "d/00000007.wav", "d/00000009.wav"}},
      {"an existing file, then one that cannot be created", {"d/0000000A.wav"}, {"d/00000005.wav"}},
  };
  for (const auto& c : cases) {
    const auto prepare = [&](FakeDisk& disk) {
      disk.refused.insert(c.refused.begin(), c.refused.end());
      for (const std::string& path : c.existing) disk.Put(path, test::PatternBytes(5000));
    };
    FakeDisk within(1 << 20);
    prepare(within);
    const Outcome expected = WriteAll(within, 0);
    for (const std::size_t threads : {1, 3}) {
      for (int round = 0; round < 20; ++round) {
        FakeDisk ahead(1 << 20);
        prepare(ahead);
        ASSERT_EQ(WriteAll(ahead, threads), expected) << c.what << ", " << threads << " threads, round " << round;
      }
    }
  }
}

// After a failure has been raised, the same writer serves the next run of samples (with -k, the next archive)
// as a fresh one would: the same lines and files.
TEST(WriteAhead, AfterAFailureTheWriterWorksAsAFreshOne) {
  const auto batch = [](std::uint32_t firstId) {
    std::vector<WavSample> samples;
    for (std::uint32_t id = firstId; id < firstId + 300; ++id) samples.push_back({id, 22050, 2, 16, 1, 16 + id % 50});
    return samples;
  };
  const std::vector<WavSample> failing = batch(1), next = batch(1001);
  TMemoryStream archive(test::PatternBytes(40000));
  const auto writeAll = [&](const std::vector<WavSample>& samples, WavWriter& writer) {
    archive.Seek(0, soFromBeginning);
    try {
      try {
        for (const WavSample& sample : samples) {
          QueueSampleWav(sample, SampleWavPath("d/", sample.id), 0, archive, writer);
        }
      } catch (...) {
        writer.output.WaitAndRethrow(std::current_exception());
      }
      writer.output.Wait();
    } catch (const Exception& error) {
      return error.Kind() + ": " + error.Message();
    }
    return std::string();
  };
  const auto placeOn = [](FakeDisk& disk) {
    auto place = std::make_unique<test::TScriptedOutput>();
    place->create = [&disk](const std::string& path) { return disk.Create(path); };
    place->createNew = [&disk](const std::string& path) { return disk.CreateNew(path); };
    place->remove = [&disk](const std::string& path) { disk.Remove(path); };
    return place;
  };

  FakeDisk freshDisk(1 << 24);
  std::string freshLines;
  {
    const auto place = placeOn(freshDisk);
    test::TLinePrinter lines(freshLines);
    WavWriter writer(*place, &lines, true, 3);
    ASSERT_EQ(writeAll(next, writer), "");
  }
  for (int round = 0; round < 20; ++round) {
    FakeDisk disk(1 << 24);
    disk.refused.insert(SampleWavPath("d/", 150));
    std::string lines;
    const auto place = placeOn(disk);
    test::TLinePrinter printer(lines);
    WavWriter writer(*place, &printer, true, 3);
    ASSERT_EQ(writeAll(failing, writer), "EFCreateError: Cannot create file d/00000096.wav");
    for (std::uint32_t id = 1; id < 150; ++id) disk.Remove(SampleWavPath("d/", id));
    lines.clear();
    ASSERT_EQ(writeAll(next, writer), "") << "round " << round;
    EXPECT_EQ(lines, freshLines) << "round " << round;
    EXPECT_EQ(disk.Files(), freshDisk.Files()) << "round " << round;
  }
}

// Thousands of small samples in flight at once (the ring of offered samples grows, and the object of each
// sample is used again for later ones, with buffers of every size), names used again near and far, and samples
// of every kind between them: the same files and lines as the writer that makes every file within its call.
TEST(WriteAhead, ThousandsOfSamplesOfEveryKindGiveTheSameOutcome) {
  std::vector<WavSample> samples;
  const std::uint32_t sizes[] = {100, 7, 0, 3000, 1, 4096, 5000, 64, 40000, 2, 900, 120};
  for (std::uint32_t i = 0; i < 3000; ++i) {
    const std::uint32_t size = i % 97 == 0 ? sizes[i / 97 % std::size(sizes)] : 20 + i % 150;
    std::uint32_t id = i;
    if (i % 11 == 0) id = i % 400;  // a name used again long after
    if (i % 97 == 5) id = i - 5;    // used again soon after a sample of another size (a large one is made in turn)
    samples.push_back({id + 1, 22050, static_cast<std::uint8_t>(i % 53 == 0 ? 5 : 2), 16,
                       static_cast<std::uint8_t>(i % 3 == 0 ? 2 : 1), size});
  }
  FakeDisk within(SIZE_MAX / 2);
  const Outcome expected = WriteAll(within, 0, samples, 400000);
  ASSERT_EQ(expected.error, "");
  for (const std::size_t threads : {1, 3}) {
    FakeDisk ahead(SIZE_MAX / 2);
    EXPECT_TRUE(WriteAll(ahead, threads, samples, 400000) == expected) << threads << " threads";
  }
}

// Memory files for the resume test: the create of failingId fails while a file made ahead for a later sample is
// there (no room), and failingId is never made ahead; the test hears when CreateNew is asked for each id.
class RoomForOne {
 public:
  explicit RoomForOne(std::uint32_t failingId) : failingId_(failingId) {
    place.create = [this](const std::string& path) -> std::unique_ptr<TStream> {
      std::lock_guard lock(mutex_);
      if (IdOf(path) == failingId_ && !later_.empty()) {
        ++refusedCreates;
        throw EFCreateError(path);
      }
      return std::make_unique<TMemoryStream>();
    };
    place.createNew = [this](const std::string& path) -> std::unique_ptr<TStream> {
      std::lock_guard lock(mutex_);
      const std::uint32_t id = IdOf(path);
      if (id == failingId_) throw EFCreateError(path);
      askedAhead.insert(id);
      if (id > failingId_) later_.insert(path);
      return std::make_unique<TMemoryStream>();
    };
    place.remove = [this](const std::string& path) {
      std::lock_guard lock(mutex_);
      undone += later_.erase(path);
    };
  }

  static std::uint32_t IdOf(const std::string& path) {
    return static_cast<std::uint32_t>(std::stoul(path.substr(path.size() - 12, 8), nullptr, 16));
  }

  test::TScriptedOutput place;
  // Read once the writer's threads are done.
  std::set<std::uint32_t> askedAhead;
  int refusedCreates = 0;
  std::size_t undone = 0;

 private:
  const std::uint32_t failingId_;
  std::mutex mutex_;
  std::set<std::string> later_;  // files made ahead for samples after failingId_, not undone
};

// A listener that holds the worker at the start of one sample until the test lets it go, and counts the ends.
class GateListener : public TSampleListener {
 public:
  explicit GateListener(std::size_t gateKey) : gateKey_(gateKey) {}
  void SampleStarted(const SampleStart& sample) override {
    if (sample.key != gateKey_) return;
    std::unique_lock lock(mutex_);
    opened_.wait_for(lock, std::chrono::seconds(60), [this] { return open_; });
  }
  void SampleEnded(const SampleEnd&) override { ++ended; }
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  int ended = 0;  // on the worker only; read after Wait

 private:
  const std::size_t gateKey_;
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// A step that fails in its turn stops the making ahead and undoes what was made for later samples; when the step
// then goes through, the making ahead resumes: the samples that come after are offered and made ahead again.
TEST(WriteAhead, MakingAheadResumesOnceARetriedStepGoesThrough) {
  constexpr std::uint32_t kFailing = 3, kFirst = 10, kAll = 40;
  for (const std::size_t threads : {1, 2}) {
    RoomForOne disk(kFailing);
    GateListener listener(kFailing);
    TMemoryStream archive(test::PatternBytes(kAll * 16));
    WavWriter writer(disk.place, &listener, true, threads);
    const auto queue = [&](std::uint32_t from, std::uint32_t to) {
      for (std::uint32_t id = from; id <= to; ++id) {
        QueueSampleWav({id, 22050, 2, 16, 1, 16}, SampleWavPath("d/", id), id, archive, writer);
      }
      // The offered samples are made ahead here, while the worker waits (at the gate, or for its batch).
      while (writer.ahead.Help()) {
      }
    };
    queue(1, kFirst);
    listener.Open();
    writer.output.Wait();
    ASSERT_EQ(disk.refusedCreates, 1) << threads << " threads: files made ahead were in the way once";
    ASSERT_GT(disk.undone, 0u) << threads;

    queue(kFirst + 1, kAll);
    writer.output.Wait();
    EXPECT_EQ(listener.ended, static_cast<int>(kAll)) << threads;
    std::size_t madeAfter = 0;
    for (const std::uint32_t id : disk.askedAhead) madeAfter += id > kFirst;
    EXPECT_GT(madeAfter, 0u) << threads << " threads: nothing was made ahead after the step went through";
  }
}

// A failure that stands ends the steps after it; once its error has been collected the writer goes on (as a
// test run goes on with the next archive) and makes files ahead again, while no file of the samples that came
// after the failure remains: the same files and lines as without threads.
TEST(WriteAhead, AfterAFailureThatStoodFilesAreMadeAheadAgain) {
  constexpr std::uint32_t kFailing = 5;
  const auto run = [](std::size_t threads, std::set<std::uint32_t>& askedAhead) {
    Outcome outcome;
    std::mutex mutex;
    std::map<std::string, std::vector<std::uint8_t>> files;
    test::TScriptedOutput place;
    place.create = [&](const std::string& path) -> std::unique_ptr<TStream> {
      if (RoomForOne::IdOf(path) == kFailing) throw EFCreateError(path);
      std::lock_guard lock(mutex);
      files[path];
      return std::make_unique<TMemoryStream>();
    };
    place.createNew = [&](const std::string& path) -> std::unique_ptr<TStream> {
      std::lock_guard lock(mutex);
      askedAhead.insert(RoomForOne::IdOf(path));
      if (RoomForOne::IdOf(path) == kFailing || files.count(path) != 0) throw EFCreateError(path);
      files[path];
      return std::make_unique<TMemoryStream>();
    };
    place.remove = [&](const std::string& path) {
      std::lock_guard lock(mutex);
      files.erase(path);
    };
    test::TLinePrinter lines(outcome.console);
    TMemoryStream archive(test::PatternBytes(200 * 40));
    WavWriter writer(place, &lines, threads > 0, threads);
    const auto queue = [&](std::uint32_t from, std::uint32_t to) {
      try {
        try {
          for (std::uint32_t id = from; id <= to; ++id) {
            QueueSampleWav({id, 22050, 2, 16, 1, 40}, SampleWavPath("d/", id), id, archive, writer);
          }
          while (writer.ahead.Help()) {
          }
        } catch (...) {
          writer.output.WaitAndRethrow(std::current_exception());
        }
        writer.output.Wait();
      } catch (const Exception& error) {
        outcome.error += error.Kind() + "\n";
      }
    };
    queue(1, 30);
    queue(101, 160);
    outcome.files = files;
    return outcome;
  };
  std::set<std::uint32_t> none;
  const Outcome expected = run(0, none);
  ASSERT_EQ(expected.error, "EFCreateError\n");
  for (const std::size_t threads : {1, 2}) {
    std::set<std::uint32_t> askedAhead;
    EXPECT_TRUE(run(threads, askedAhead) == expected) << threads << " threads";
    EXPECT_GT(std::count_if(askedAhead.begin(), askedAhead.end(), [](std::uint32_t id) { return id > 100; }), 0)
        << threads << " threads: nothing made ahead after the failure was collected";
  }
}

}  // namespace
}  // namespace tarnwell
