// Making files ahead of their turn: a sample whose whole file is a single write (a header-only file, or a
// sample of one chunk) may be made by a thread of a pool before the samples ahead of it are done, under a name
// that nothing had yet; the writer's worker then only finishes it in its turn. The rules that keep this from
// showing are in audio/wav_writer.h.
//
// The words of the scheduling:
// - a sample's steps: what the worker (TOrderedWorker) carries out for it: telling the listener, creating and
//   writing its file. A step runs *in its turn*: after every step of the samples before it, on the worker. A
//   sample is *finished* when its last step has run.
// - *made ahead*: the sample's whole file made (created and written in its single write) by a thread of the
//   pool before its turn. Only a sample whose name no unfinished earlier sample has may be made ahead.
// - *offered*: put in the ring of samples that the pool may make ahead; a thread of the pool *takes it up*
//   (claims it, then makes it) or not in time.
// - *taken back*: in its turn the worker takes the sample from the pool, whatever became of it: when it was
//   made ahead whole, the worker only tells the listener; otherwise the pool will not touch it any more, what
//   it made of it is undone, and the worker makes the file itself.
// - *undone*: a file made ahead removed again (through the place's Remove).
// - *settled*: a thread of the pool is done with a sample: made, failed, or left alone (the making was stopped
//   when it took the sample up).
// - *stopped*: after a step fails in its turn, nothing more is made ahead and every file made ahead for a later
//   sample is undone; when there was one, the failing step is tried once more. The making ahead *resumes* as
//   soon as the step goes through; when its failure *stands* (the step failed again, or nothing was undone),
//   once that error has been collected. A failure that stands also *clears* the ring and starts a new *epoch*:
//   the samples offered before it are never made ahead (their steps are dropped).
// - *dropped*: a step posted after a step that failed never runs (TOrderedWorker); its error is *collected*
//   when TOrderedWorker::Wait rethrows it.
// - *let go*: a sample's last hold (TSampleRef) goes: its SampleOutput is used again for a later sample.
// - the *reader*: the thread that calls QueueSampleWav (reads and decodes); the *worker*: TOrderedWorker's
//   thread; a *pool thread*: one of TTaskPool's, or the reader or the worker making an offered sample (Help).
//
// The locks of the writer's threads, and their order (the one place it is written): none of them is taken while
// another is held. TOrderedWorker's, TTaskPool's and ChunkBlockPool's lock, TWriteAhead's write-ahead lock
// (mutex_) and its settle lock (settleMutex_) are each held only over their own fields; no task, no place, no
// listener is called, and no task or sample is let go (letting a sample go may wait on the settle lock), with
// any of them held. So no two threads can wait for each other's locks, and no ACQUIRED_BEFORE/ACQUIRED_AFTER
// order is needed. The analysis checks it within each class: every function that takes one of a class's locks
// excludes all of them (EXCLUDES), so that a call that would nest them is refused. Across classes it is kept by
// hand, and ThreadSanitizer (scripts/tsan.sh) reports any nesting that would close a cycle.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/adpcm.h"
#include "audio/wav_format.h"
#include "audio/output_place.h"
#include "audio/sound_summary.h"
#include "streams/stream.h"
#include "threads/mutex.h"
#include "threads/ordered_worker.h"
#include "threads/task_pool.h"

namespace tarnwell {

inline constexpr std::size_t kChunkBytes = 32768;  // coded bytes read and decoded at a time
// Fields that one thread writes often and others read are kept on cache lines of their own, of this size.
inline constexpr std::size_t kCacheLine = 64;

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

class TWriteAhead;
struct SampleOutput;

// Where the making of a sample ahead of its turn stands (SampleOutput::ahead).
enum class AheadState : std::uint8_t {
  kNo,       // not offered (or let go): made in its turn
  kQueued,   // offered, waiting for a thread of the pool
  kRunning,  // a thread of the pool is making it
  kMade,     // made ahead, whole
  kFailed,   // the making ahead went wrong (or was undone): what was made must be undone in its turn
  kTaken,    // taken back by the worker in its turn: the pool does not touch it any more
};
// State transitions (state, event, who, next state); every other state stays as it is:
//   kNo      offered (nothing unfinished earlier has its name, not stopped) reader        kQueued
//   kQueued  a thread takes it up                                          pool thread*  kRunning
//   kRunning the thread finds the making stopped, or of an older epoch     pool thread*  kQueued (left alone)
//   kRunning the file is created and written whole                         pool thread*  kMade
//   kRunning the create or the write fails                                 pool thread*  kFailed
//   kQueued  its turn comes first                                          worker        kTaken (made in its turn)
//   kMade    an earlier sample's step fails in its turn (file undone)      worker        kFailed
//   kMade    its turn                                                      worker        kTaken (only told)
//   kFailed  its turn (what was made undone)                               worker        kTaken (made in its turn)
//   kNo      its turn                                                      worker        kNo (made in its turn)
//   any but kRunning   let go (a kRunning one is waited for first)         any thread    kNo
// In its turn a sample in kRunning is waited for (the worker meanwhile makes offered samples itself), then
// taken back from kMade or kFailed, or made in its turn from kQueued. kQueued -> kRunning, kQueued -> kTaken and
// the change to kNo when it is let go are compare-and-swaps: exactly one thread gets the sample. Whoever sees
// kMade or kFailed owns the sample's file from then on.
// * pool thread: a thread of the pool, or the reader (Help, when the worker's queue is full) or the worker
//   (while it waits for a sample in kRunning) making an offered sample.

// One sample's file and line, shared by the steps that the worker carries out for it and by the pool. The
// object is used again for later samples once it is let go (TSampleRef), with its buffers.
//
// Its fields need no lock: each is owned by one thread at a time, and handed over with the sample. The reader
// fills them in before it offers and posts the sample (the ring and the worker's queue hand them over under
// their locks, and a pool thread reads them only after its compare-and-swap from kQueued, which the reader's
// store of kQueued publishes); from then on the pool thread that took it up (kRunning) owns pcm's buffer for
// its decoding, and createdAhead until it settles the sample; the worker owns the rest from the sample's first
// step on, and createdAhead once it sees kMade or kFailed.
struct alignas(kCacheLine) SampleOutput {
  using Ahead = AheadState;

  explicit SampleOutput(TWriteAhead* maker) : owner(maker) {}
  SampleOutput(const SampleOutput&) = delete;
  SampleOutput& operator=(const SampleOutput&) = delete;

  // Decodes the coded bytes of a sample of one write into its samples, when that was left to the thread that
  // writes it.
  void DecodePending();
  // The sample's own buffer, room for count 16-bit values at least (kept from the object's earlier samples
  // when it is large enough).
  std::int16_t* Own(std::size_t count);

  // First what a pool thread reads to make the sample (two cache lines): where the making ahead stands, the
  // path, and the single write.
  //
  // Where the making ahead stands (the transitions are beside AheadState); sequentially consistent.
  std::atomic<Ahead> ahead{Ahead::kNo};
  bool createdAhead = false;  // the pool made a file under path: set before it settles the sample
  bool decodePending = false;
  std::uint8_t channels = 0;
  // Set by Offer under the write-ahead lock, before the store of kQueued: the sample is in the ring (until it is
  // taken back), at slot, in the making's epoch, to be made in place.
  bool offered = false;
  std::uint64_t epoch = 0;
  TOutputPlace* place = nullptr;
  std::string path;
  // The single write of a sample that may be made ahead: bytes of pcm (the header, then the samples), with
  // codedBytes of coded still to decode into it first when decodePending. The buffers are a pooled chunk block
  // for a large sample, and the sample's own (Own) for a small one.
  std::int16_t* pcm = nullptr;
  std::size_t bytes = 0;
  std::uint8_t* coded = nullptr;
  std::size_t codedBytes = 0;
  std::uint64_t slot = 0;

  TWriteAhead* const owner;
  std::uint64_t number = 0;  // its place in the order of the samples
  // No unfinished earlier sample has the same path, and the making is not stopped: set by NewSample and read by
  // Offer, both on the reader.
  bool mayGoAhead = false;
  std::shared_ptr<ChunkBlock> block;
  std::unique_ptr<TStream> file;  // while the worker writes it
  AdpcmState state;               // the decoder's, when the worker decodes the sample
  // What the listener hears of the sample.
  std::size_t key = 0;
  std::uint32_t id = 0;
  std::uint32_t dataSize = 0;
  std::uint64_t fileSize = 0;      // what the file takes when every write succeeds
  std::uint64_t bytesMissing = 0;  // set by the reading side before it posts the sample's last step
  bool kept = false;
  std::array<std::uint8_t, kWavHeaderBytes> header{};
  // Sums up the sound of a decoded sample when the writer is asked to, on the thread that decodes it, chunk
  // after chunk in order; summary is its result once the sample is decoded.
  std::optional<TSoundSummarizer> summarizer;
  SoundSummary summary;  // a sample of several chunks: written over the placeholder

 private:
  friend class TSampleRef;
  friend class TWriteAhead;
  // Back to what a new sample expects (on the thread that lets it go).
  void Clear();

  std::unique_ptr<std::int16_t[]> own_;
  std::size_t ownCount_ = 0;
  std::atomic<std::uint32_t> holds_{0};  // TSampleRefs: raised relaxed, lowered acquire-release
  SampleOutput* nextFree_ = nullptr;     // in TWriteAhead's stack of samples let go
};

// A counted hold on a sample: the reader's while it reads the sample, and each of the sample's steps. When the
// last hold goes the sample is let go (on that thread), and its object waits for a later sample.
class TSampleRef {
 public:
  TSampleRef() = default;
  TSampleRef(const TSampleRef& other) : sample_(other.sample_) {
    if (sample_ != nullptr) sample_->holds_.fetch_add(1, std::memory_order_relaxed);
  }
  TSampleRef(TSampleRef&& other) noexcept : sample_(std::exchange(other.sample_, nullptr)) {}
  TSampleRef& operator=(TSampleRef other) noexcept {
    std::swap(sample_, other.sample_);
    return *this;
  }
  ~TSampleRef();

  SampleOutput* operator->() const { return sample_; }
  SampleOutput& operator*() const { return *sample_; }

 private:
  friend class TWriteAhead;
  explicit TSampleRef(SampleOutput* sample) : sample_(sample) { sample_->holds_.store(1, std::memory_order_relaxed); }

  SampleOutput* sample_ = nullptr;
};

// The making of files ahead of their turn: the pool's threads, the ring of offered samples, and the objects of
// the samples, used again from one sample to the next.
class TWriteAhead {
 public:
  // threads: how many threads make files ahead (0: none, every file is made in its turn).
  explicit TWriteAhead(std::size_t threads);
  ~TWriteAhead();
  TWriteAhead(const TWriteAhead&) = delete;
  TWriteAhead& operator=(const TWriteAhead&) = delete;

  // On the reader: a sample to be written under path, numbered in the order the samples come. Later samples
  // with the same path are not made ahead before it is finished. worker is asked how many errors it has handed
  // over when a making stopped by a failure that stood may resume.
  TSampleRef NewSample(const std::string& path, TOrderedWorker& worker) EXCLUDES(mutex_, settleMutex_);
  // On the reader: has sample (whose single write is ready in it) made ahead by the pool through place's
  // CreateNew, when it may go ahead. Its step must be posted next.
  void Offer(SampleOutput& sample, TOutputPlace& place) EXCLUDES(mutex_, settleMutex_);
  // Makes one offered sample ahead on the calling thread; false when none waits.
  bool Help() EXCLUDES(mutex_, settleMutex_);
  // In the sample's turn, on the worker: true when its file was made ahead and is whole. Otherwise the pool
  // will not touch it any more, whatever it made of it is taken away through place's Remove, and the worker
  // makes it.
  // While a thread of the pool is still making it, the worker makes later samples ahead itself meanwhile.
  bool TakeBack(SampleOutput& sample, TOutputPlace& place) EXCLUDES(mutex_, settleMutex_);
  // On the worker: the sample's last step has run: later samples with its path may be made ahead.
  void Finished(const SampleOutput& sample);
  // A step of sample failed in its turn, on the worker: stops making files ahead, waits for those in the making
  // and removes every file made ahead for a later sample. True when there was one, so that the step is worth
  // trying again.
  bool UndoAfter(const SampleOutput& sample, TOutputPlace& place) EXCLUDES(mutex_, settleMutex_);
  // The step that failed went through when it was tried again: files are made ahead again (unless a failure
  // still stands).
  void Resume() EXCLUDES(mutex_, settleMutex_);
  // The step that failed stands: its error ends the steps on worker (the later ones are dropped). The ring is
  // cleared, and files are made ahead again once worker has handed that error over (Wait).
  void Stand(TOrderedWorker& worker) EXCLUDES(mutex_, settleMutex_);

 private:
  friend class TSampleRef;
  static std::size_t PathHash(const std::string& path);
  // On the reader: an object for a new sample: one let go, or a new one.
  SampleOutput* TakeFree();
  // The last hold of sample went (on any thread, with no lock held). A sample let go before it was taken back
  // (its step was dropped, or could not be posted) leaves the ring, and what the pool made of it is removed.
  void LetGo(SampleOutput& sample) EXCLUDES(mutex_, settleMutex_);
  // Takes up to most offered samples from the ring, in their order, into batch; how many.
  std::size_t Claim(SampleOutput** batch, std::size_t most) REQUIRES(mutex_);
  // A task of the pool: makes offered samples until none is left.
  void Drain() EXCLUDES(mutex_, settleMutex_);
  // Makes sample ahead when it is still offered (kQueued) and the making is not stopped.
  void Make(SampleOutput& sample) EXCLUDES(mutex_, settleMutex_);
  // A pool thread is done with sample, which it leaves in state.
  void Settle(SampleOutput& sample, AheadState state) EXCLUDES(mutex_, settleMutex_);
  // Waits while a pool thread makes sample.
  void WaitSettled(const SampleOutput& sample) EXCLUDES(mutex_, settleMutex_);

  // Paths are told apart by a hash of this many values; another path of the same hash only costs a sample its
  // making ahead while the earlier one is unfinished.
  static constexpr std::size_t kPathHashes = 1 << 16;

  // The reader's own (NewSample, TakeFree), touched by no other thread: every object made (they go with the
  // write-ahead), those taken from freed_ and not yet used, the next number, and per path hash 1 + the number
  // of the last sample with it (0: none). Samples numbered below resumedAt_ (those of a failure that stood)
  // keep no path from being made ahead; doneSeen_ is done_ as last read.
  std::vector<std::unique_ptr<SampleOutput>> all_;
  SampleOutput* free_ = nullptr;
  std::uint64_t next_ = 0;
  std::vector<std::uint64_t> lastOfHash_;
  std::uint64_t resumedAt_ = 0;
  std::uint64_t doneSeen_ = 0;

  // The samples let go, a stack through SampleOutput::nextFree_: pushed by any thread (release), taken whole
  // by the reader (acquire), so that no pop can meet a node that came back meanwhile. With front_ and done_ on a
  // cache line of their own: the worker writes all three for each sample.
  alignas(kCacheLine) std::atomic<SampleOutput*> freed_{nullptr};
  // 1 + the number of the last sample finished: written by the worker (release), read by the reader (acquire).
  std::atomic<std::uint64_t> done_{0};
  // Entries of the ring before front_ are taken back: written by the worker alone (TakeBack, Stand; release),
  // read under the write-ahead lock by the reader (is there room in the ring?) and the pool (what is left to
  // claim; acquire).
  std::atomic<std::uint64_t> front_{0};

  // The write-ahead lock: the ring of offered samples (positions count up; a sample's entry is at its position
  // modulo the ring's size, a power of two), how far the pool has claimed, and why the making is stopped. Taken
  // by the reader (NewSample, Offer), the pool threads (Claim) and the worker (UndoAfter, Resume, Stand).
  TMutex mutex_;
  std::vector<SampleOutput*> ring_ GUARDED_BY(mutex_);
  std::uint64_t end_ GUARDED_BY(mutex_) = 0;      // where the next offered sample goes
  std::uint64_t claimed_ GUARDED_BY(mutex_) = 0;  // entries before it were taken up (or taken back)
  std::uint64_t frontSeen_ GUARDED_BY(mutex_) = 0;  // front_ as Offer last read it
  std::size_t drainers_ GUARDED_BY(mutex_) = 0;   // tasks of the pool submitted and not yet ended
  // Why nothing is made ahead: a step that failed in its turn is being tried again (retrying_), or a failure
  // stands until the worker has collected resumeAt_ errors (standing_).
  bool retrying_ GUARDED_BY(mutex_) = false;
  bool standing_ GUARDED_BY(mutex_) = false;
  std::uint64_t resumeAt_ GUARDED_BY(mutex_) = 0;
  // retrying_ || standing_, for the threads that look without the lock: nothing more is made ahead. Written
  // under mutex_ by the worker (UndoAfter, Resume, Stand) and the reader (NewSample); read by the pool threads
  // (Make) without a lock. Sequentially consistent with the ahead states: a pool thread reads it after its
  // compare-and-swap to kRunning, and UndoAfter reads the states after it has set it, so either the thread sees
  // the stop or UndoAfter sees the sample running and waits for it.
  alignas(kCacheLine) std::atomic<bool> stopped_{false};
  // Raised by Stand under mutex_; Offer gives it to each sample, and a pool thread that takes up a sample of an
  // older epoch leaves it alone.
  std::atomic<std::uint64_t> epoch_{0};
  // The settle lock: a thread that waits for a sample to leave kRunning waits on settled_ under it, counted in
  // settleWaiters_; Settle stores the state and then, when it sees a waiter, notifies under the lock (both
  // sequentially consistent, so that the waiter sees the state or the settler sees the waiter).
  TMutex settleMutex_;
  TCondition settled_;
  std::atomic<int> settleWaiters_{0};
  alignas(kCacheLine) TTaskPool pool_;  // last: its threads stop before the rest goes
};

inline TSampleRef::~TSampleRef() {
  if (sample_ != nullptr && sample_->holds_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    sample_->owner->LetGo(*sample_);
  }
}

}  // namespace tarnwell
