// Making files ahead of their turn: a sample whose whole file is a single write (a header-only file, or a
// sample of one chunk) may be made by a thread of a pool before the samples ahead of it are done, under a name
// that nothing had yet; the writer's worker then only finishes it in its turn. The rules that keep this from
// showing are in audio/wav_writer.h.
//
// The words of the scheduling:
// - a sample's steps: what the worker (TOrderedWorker) carries out for it: telling the listener, creating and
//   writing its file. A step runs *in its turn*: after every step of the samples before it, on the worker.
// - *made ahead*: the sample's whole file made (created and written in its single write) by a thread of the
//   pool before its turn. Only a sample whose name no living earlier sample has may be made ahead.
// - *offered*: handed to the pool to be made ahead; a thread of the pool may or may not get to it in time.
// - *taken back*: in its turn the worker takes the sample from the pool, whatever became of it: when it was
//   made ahead whole, the worker only tells the listener; otherwise the pool will not touch it any more, what
//   it made of it is undone, and the worker makes the file itself.
// - *undone*: a file made ahead removed again (through the place's Remove).
// - *settled*: a thread of the pool is done with a sample (made or failed), or with a sample it then left alone.
// - *stopped*: after a step fails in its turn, nothing more is made ahead and every file made ahead for a later
//   sample is undone; when there was one, the failing step is tried once more. The making ahead *resumes* as
//   soon as the step goes through; when its failure *stands* (the step failed again, or nothing was undone),
//   once that error has been collected and every sample of that time has gone.
// - *living* sample: one whose SampleOutput still exists (its steps, or the pool, still hold it).
// - *dropped*: a step posted after a step that failed never runs (TOrderedWorker); its error is *collected*
//   when TOrderedWorker::Wait rethrows it.
//
// The locks of the writer's threads, and their order (the one place it is written): none of them is taken while
// another is held. TOrderedWorker's, TTaskPool's and ChunkBlockPool's lock, TWriteAhead's write-ahead lock
// (mutex_) and its settle lock (settleMutex_) are each held only over their own fields; no task, no place, no
// listener is called, and no task or sample is let go (a sample's end takes the write-ahead lock), with any of
// them held. So no two threads can wait for each other's locks. The analysis checks it within each class
// (EXCLUDES on every function that takes a lock); across classes it is kept by hand, and ThreadSanitizer
// (scripts/tsan.sh) reports any nesting that would close a cycle.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "audio/adpcm.h"
#include "audio/wav_format.h"
#include "audio/output_place.h"
#include "streams/stream.h"
#include "threads/mutex.h"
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
  std::shared_ptr<ChunkBlock> Take() EXCLUDES(mutex_);

 private:
  void Give(ChunkBlock* block) EXCLUDES(mutex_);

  TMutex mutex_;
  std::vector<std::unique_ptr<ChunkBlock>> free_ GUARDED_BY(mutex_);
};

struct SampleOutput;

// Where the making of a sample ahead of its turn stands (SampleOutput::ahead).
enum class AheadState : std::uint8_t {
  kNo,       // not offered: made in its turn
  kQueued,   // offered, waiting for a thread of the pool
  kRunning,  // a thread of the pool is making it
  kMade,     // made ahead, whole
  kFailed,   // the making ahead went wrong (or was undone): what was made must be undone in its turn
  kTaken,    // taken back by the worker in its turn: the pool does not touch it any more
};
// State transitions (state, event, who, next state); every other state stays as it is:
//   kNo      offered (nothing earlier of its name lives, not stopped)   reader          kQueued
//   kQueued  a thread takes it up while not stopped                     pool thread*    kRunning
//   kQueued  a thread takes it up while stopped                         pool thread*    kQueued (left alone)
//   kQueued  its turn comes first                                       worker          kTaken (made in its turn)
//   kRunning the file is created and written whole                      pool thread*    kMade
//   kRunning the create or the write fails                              pool thread*    kFailed
//   kMade    an earlier sample's step fails in its turn (file undone)   worker          kFailed
//   kMade    its turn                                                   worker          kTaken (only told)
//   kFailed  its turn (what was made undone)                            worker          kTaken (made in its turn)
//   kNo      its turn                                                   worker          kNo (made in its turn)
// In its turn a sample in kRunning is waited for (the worker meanwhile makes offered samples itself), then
// taken back from kMade or kFailed. kQueued -> kRunning and kQueued -> kTaken are compare-and-swaps: exactly one
// of the pool and the worker gets the sample. Whoever sees kMade or kFailed owns the sample's file from then on.
// * pool thread: a thread of the pool, or a thread that runs the pool's tasks through Help (the reader, when the
//   worker's queue is full) or TakeBack (the worker, while it waits for a sample in kRunning).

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
  std::shared_ptr<SampleOutput> NewSample(const std::string& path, TOrderedWorker& worker) EXCLUDES(mutex_);
  // Has sample (whose single write is ready in it) made ahead by the pool through place's CreateNew, when that
  // is safe.
  void Offer(const std::shared_ptr<SampleOutput>& sample, TOutputPlace& place);
  // Makes one offered sample ahead on the calling thread; false when none waits.
  bool Help() EXCLUDES(mutex_, settleMutex_);
  // In the sample's turn, on the worker: true when its file was made ahead and is whole. Otherwise the pool
  // will not touch it any more, whatever it made of it is taken away through place's Remove, and the worker
  // makes it.
  // While a thread of the pool is still making it, the worker makes later samples ahead itself meanwhile.
  bool TakeBack(SampleOutput& sample, TOutputPlace& place) EXCLUDES(mutex_, settleMutex_);
  // A step of sample failed in its turn, on the worker: stops making files ahead, waits for those in the making
  // and removes every file made ahead for a later sample. True when there was one, so that the step is worth
  // trying again.
  bool UndoAfter(const SampleOutput& sample, TOutputPlace& place) EXCLUDES(mutex_, settleMutex_);
  // The step that failed went through when it was tried again: files are made ahead again (unless a failure
  // still stands).
  void Resume() EXCLUDES(mutex_);
  // The step that failed stands: its error ends the steps on worker (the later ones are dropped), and files are
  // made ahead again once worker has handed that error over (Wait) and every sample of this time has gone.
  void Stand(TOrderedWorker& worker) EXCLUDES(mutex_);

 private:
  friend struct SampleOutput;
  static std::size_t PathHash(const std::string& path);
  // The sample goes: it no longer lives, and its path no longer keeps later samples from being made ahead.
  void Release(SampleOutput& sample) EXCLUDES(mutex_);
  void MakeAhead(SampleOutput& sample, TOutputPlace& place) EXCLUDES(mutex_, settleMutex_);
  // A thread of the pool is done with sample (nullptr: it did not take one), which it leaves in state.
  void Settle(SampleOutput* sample, AheadState state) EXCLUDES(settleMutex_);

  // How many living samples have a path of each hash: a path whose count is not 0 may be an earlier sample's
  // (another path of the same hash only costs that sample its making ahead).
  static constexpr std::size_t kPathHashes = 1 << 16;

  // The write-ahead lock: the numbers, the samples that live and the counts of their paths. Taken by the
  // reader (NewSample), by whichever thread lets a sample go (Release) and by the worker (UndoAfter).
  TMutex mutex_;
  std::uint64_t next_ GUARDED_BY(mutex_) = 0;
  std::deque<SampleOutput*> live_ GUARDED_BY(mutex_);  // by number from liveBase_ on; nullptr: gone
  std::uint64_t liveBase_ GUARDED_BY(mutex_) = 0;
  std::size_t living_ GUARDED_BY(mutex_) = 0;
  std::vector<std::uint32_t> pathCounts_ GUARDED_BY(mutex_) = std::vector<std::uint32_t>(kPathHashes);
  // Why nothing is made ahead: a step that failed in its turn is being tried again (retrying_), or a failure
  // stands until the worker has collected resumeAt_ errors and no sample of its time lives (standing_).
  bool retrying_ GUARDED_BY(mutex_) = false;
  bool standing_ GUARDED_BY(mutex_) = false;
  std::uint64_t resumeAt_ GUARDED_BY(mutex_) = 0;
  // retrying_ || standing_, for the threads that look without the lock: nothing more is made ahead. Written
  // under mutex_ by the worker (UndoAfter, Resume, Stand) and the reader (NewSample); read by the reader
  // (Offer) and the pool threads (MakeAhead) without a lock.
  // Sequentially consistent with running_: a pool thread counts itself in running_ before it reads stopped_,
  // and UndoAfter sets stopped_ before it reads running_, so either the thread sees the stop or UndoAfter waits
  // for the thread.
  std::atomic<bool> stopped_{false};
  // Threads of the pool at work on a sample (or about to look at one): raised by the pool thread without a
  // lock, lowered under settleMutex_ (Settle), so that a waiter on settled_ cannot miss the last one.
  std::atomic<int> running_{0};
  // The settle lock: the end of a sample's making (its ahead state leaving kRunning, and running_'s count) is
  // told under it through settled_, which TakeBack and UndoAfter wait on.
  TMutex settleMutex_;
  TCondition settled_;
  TTaskPool pool_;  // last: its threads stop before the rest goes
};

// One sample's file and line, shared by the steps that the worker carries out for it and by the pool.
// Its fields need no lock: each is owned by one thread at a time, and handed over with the sample. The reader
// fills them in before it offers and posts the sample (the pool's and the worker's queues hand them over under
// their locks); from then on the pool's thread that took it up (kRunning) owns pcm's buffer for its decoding,
// and createdAhead until it settles the sample; the worker owns the rest from the sample's first step on, and
// createdAhead once it sees kMade or kFailed (or, in UndoAfter, once no pool thread runs).
struct SampleOutput {
  using Ahead = AheadState;

  SampleOutput(TWriteAhead* maker, std::string name);
  ~SampleOutput();
  SampleOutput(const SampleOutput&) = delete;
  SampleOutput& operator=(const SampleOutput&) = delete;

  // Decodes the coded bytes of a sample of one write into its samples, when that was left to the thread that
  // writes it.
  void DecodePending();

  TWriteAhead* const owner;
  const std::string path;
  // Set by NewSample (under the write-ahead lock) before the sample is handed to another thread: its place in
  // the order of the samples, and whether it counts among the living.
  std::uint64_t number = 0;
  bool registered = false;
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
  // No earlier sample that lives has the same path, and the making is not stopped: set by NewSample and read
  // by Offer, both on the reader.
  bool mayGoAhead = false;
  // Where the making ahead stands (the transitions are beside AheadState). The pool's thread sets createdAhead
  // before it leaves kRunning (in Settle, under the settle lock, whose release publishes it); whoever then
  // sees kMade or kFailed (sequentially consistent loads) owns it.
  std::atomic<Ahead> ahead{Ahead::kNo};
  bool createdAhead = false;  // the pool made a file under path
};

}  // namespace tarnwell
