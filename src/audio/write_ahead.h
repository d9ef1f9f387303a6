// Making files ahead of their turn: a sample whose whole file is a single write (a header-only file, or a
// sample of one chunk) may be made by a thread of a pool before the samples ahead of it are done, under a name
// that nothing had yet; the writer's worker then only finishes it in its turn. The rules that keep this from
// showing are in audio/wav_writer.h.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/adpcm.h"
#include "audio/wav_format.h"
#include "audio/output_place.h"
#include "audio/sound_summary.h"
#include "streams/stream.h"
#include "threads/ordered_worker.h"
#include "threads/task_pool.h"

namespace tarnwell {

inline constexpr std::size_t kChunkBytes = 32768;  // coded bytes read and decoded at a time

// One chunk on its way to a file: its coded bytes, and room for the header followed by its decoded samples, so
// that a sample of one chunk goes out in a single write.
// Neither is cleared: every byte is written before it is used.
struct ChunkBlock {
  std::unique_ptr<std::uint8_t[]> coded = std::make_unique_for_overwrite<std::uint8_t[]>(kChunkBytes);
  std::unique_ptr<std::int16_t[]> pcm =
      std::make_unique_for_overwrite<std::int16_t[]>(kWavHeaderBytes / 2 + 2 * kChunkBytes);
};

// Blocks handed out and taken back by the threads of the writer; at most a few dozen exist at a time.
class ChunkBlockPool {
 public:
  // A block that goes back to the pool when its last holder lets it go.
  std::shared_ptr<ChunkBlock> Take();

 private:
  void Give(ChunkBlock* block);

  std::mutex mutex_;
  std::vector<std::unique_ptr<ChunkBlock>> free_;
};

struct SampleOutput;

// Where the making of a sample ahead of its turn stands.
enum class AheadState : std::uint8_t { kNo, kQueued, kRunning, kMade, kFailed, kTaken };

// The making of files ahead of their turn: the pool's threads and what is being made.
class TWriteAhead {
 public:
  // threads: how many threads make files ahead (0: none, every file is made in its turn).
  explicit TWriteAhead(std::size_t threads);
  ~TWriteAhead();
  TWriteAhead(const TWriteAhead&) = delete;
  TWriteAhead& operator=(const TWriteAhead&) = delete;

  // A sample to be written under path, numbered in the order the samples come; worker carries out the steps of
  // the samples in their turn. While the sample lives, later samples with the same path are never made ahead.
  std::shared_ptr<SampleOutput> NewSample(const std::string& path, TOrderedWorker& worker);
  // Has sample (whose single write is ready in it) made ahead by the pool through place's CreateNew, when that
  // is safe.
  void Offer(const std::shared_ptr<SampleOutput>& sample, TOutputPlace& place);
  // Makes one offered sample ahead on the calling thread; false when none waits.
  bool Help();
  // In the sample's turn, on the worker: true when its file was made ahead and is whole. Otherwise the pool
  // will not touch it any more, whatever it made of it is taken away through place's Remove, and the worker
  // makes it.
  // While a thread of the pool is still making it, the worker makes later samples ahead itself meanwhile.
  bool TakeBack(SampleOutput& sample, TOutputPlace& place);
  // A step of sample failed in its turn on worker: stops making files ahead until worker's next error has been
  // collected (the steps after a failure are dropped) and the samples of that time have gone, lets go of the
  // samples that wait in the pool's queue, waits for those in the making and removes every file made ahead for a
  // later sample. True when there was one, so that the step is worth trying again.
  bool UndoAfter(const SampleOutput& sample, TOrderedWorker& worker, TOutputPlace& place);

 private:
  friend struct SampleOutput;
  static std::size_t PathHash(const std::string& path);
  void Release(SampleOutput& sample);
  void MakeAhead(SampleOutput& sample, TOutputPlace& place);
  // A thread of the pool is done with sample (nullptr: it did not take one), which it leaves in state.
  void Settle(SampleOutput* sample, AheadState state);

  // How many living samples have a path of each hash: a path whose count is not 0 may be an earlier sample's
  // (another path of the same hash only costs that sample its making ahead).
  static constexpr std::size_t kPathHashes = 1 << 16;

  std::mutex mutex_;  // guards the numbers, the samples that live and the counts of their paths
  std::uint64_t next_ = 0;
  std::deque<SampleOutput*> live_;   // by number from liveBase_ on; nullptr for one that has gone
  std::uint64_t liveBase_ = 0;
  std::size_t living_ = 0;
  std::vector<std::uint32_t> pathCounts_ = std::vector<std::uint32_t>(kPathHashes);
  std::uint64_t resumeAt_ = 0;         // after a failure: the worker's collected errors that resume the making
  std::atomic<bool> stopped_{false};   // a step failed in its turn: nothing more is made ahead
  std::atomic<int> running_{0};        // threads of the pool at work on a sample (or about to be)
  // The end of a sample's making (and of running_'s count) is told under settleMutex_ through settled_.
  std::mutex settleMutex_;
  std::condition_variable settled_;
  TTaskPool pool_;  // last: its threads stop before the rest goes
};

// One sample's file and line, shared by the steps that the worker carries out for it and by the pool.
struct SampleOutput {
  using Ahead = AheadState;

  SampleOutput(TWriteAhead* maker, std::uint64_t order, std::string name);
  ~SampleOutput();
  SampleOutput(const SampleOutput&) = delete;
  SampleOutput& operator=(const SampleOutput&) = delete;

  // Decodes the coded bytes of a sample of one write into its samples, when that was left to the thread that
  // writes it.
  void DecodePending();
  // Sums up the sound of a decoded sample, on the thread that decodes it, chunk after chunk in order.
  std::unique_ptr<TSoundSummarizer> summarizer;
  SoundSummary summary;  // its result, once the sample is decoded

  TWriteAhead* const owner;
  const std::uint64_t number;
  const std::string path;
  std::unique_ptr<TStream> file;  // while the worker writes it
  AdpcmState state;               // the decoder's, when the worker decodes the sample
  // What the listener hears of the sample.
  std::size_t key = 0;
  std::uint32_t id = 0;
  std::uint32_t dataSize = 0;
  std::uint64_t fileSize = 0;      // what the file takes when every write succeeds
  std::uint64_t bytesMissing = 0;  // set by the reading side before it posts the sample's last step
  bool kept = false;
  // The single write of a sample that may be made ahead: bytes of pcm (the header, then the samples), with
  // codedBytes of coded still to decode into it first when decodePending. The buffers are a pooled chunk block
  // for a large sample, and the sample's own for a small one.
  std::shared_ptr<ChunkBlock> block;
  std::unique_ptr<std::int16_t[]> own;
  std::int16_t* pcm = nullptr;
  std::size_t bytes = 0;
  std::uint8_t* coded = nullptr;
  std::size_t codedBytes = 0;
  bool decodePending = false;
  std::uint8_t channels = 0;
  bool mayGoAhead = false;  // no earlier sample that lives has the same path, and the making is not stopped
  // Where the making ahead stands. The pool's thread sets createdAhead before it leaves kRunning; whoever then
  // sees kMade or kFailed owns it.
  std::atomic<Ahead> ahead{Ahead::kNo};
  bool createdAhead = false;  // the pool made a file under path
};

}  // namespace tarnwell
