#include "audio/write_ahead.h"

#include <algorithm>

namespace tarnwell {
namespace {

// Offered samples waiting in the ring that start a task of the pool (when fewer tasks run than the pool has
// threads): fewer wakings cost less, and a sample that no thread has taken up when its turn comes is made by
// the worker.
constexpr std::size_t kWakeBatch = 4;
// How many offered samples a thread of the pool claims at once.
constexpr std::size_t kClaimBatch = 4;
// The ring's first size; it doubles when the offered samples that are not yet taken back fill it.
constexpr std::size_t kFirstRingSize = 1024;
// A sample's own buffer of at most this many 16-bit values stays with its object for the next sample; a larger
// one goes with the sample.
constexpr std::size_t kKeptOwnCount = 1024;

const std::uint8_t* Bytes(const std::int16_t* pcm) { return reinterpret_cast<const std::uint8_t*>(pcm); }

}  // namespace

void SampleOutput::DecodePending() {
  if (!decodePending) return;
  AdpcmState fresh;
  std::int16_t* samples = pcm + kWavHeaderBytes / 2;
  DecodeToLittleEndian(fresh, std::span(coded, codedBytes), channels, samples);
  if (summarizer) {
    summarizer->Add(std::span(samples, 2 * codedBytes));
    summary = summarizer->Finish();
  }
  decodePending = false;
}

std::int16_t* SampleOutput::Own(std::size_t count) {
  if (count > ownCount_) {
    own_ = std::make_unique_for_overwrite<std::int16_t[]>(count);
    ownCount_ = count;
  }
  return own_.get();
}

void SampleOutput::Clear() {
  file.reset();
  state = AdpcmState{};
  bytesMissing = 0;
  kept = false;
  block.reset();
  pcm = nullptr;
  bytes = 0;
  coded = nullptr;
  codedBytes = 0;
  decodePending = false;
  summarizer.reset();
  mayGoAhead = false;
  offered = false;
  place = nullptr;
  createdAhead = false;
  if (ownCount_ > kKeptOwnCount) {
    own_.reset();
    ownCount_ = 0;
  }
}

std::shared_ptr<ChunkBlock> ChunkBlockPool::Take() {
  std::unique_ptr<ChunkBlock> block;
  {
    TLock lock(mutex_);
    if (!free_.empty()) {
      block = std::move(free_.back());
      free_.pop_back();
    }
  }
  if (!block) block = std::make_unique<ChunkBlock>();
  return std::shared_ptr<ChunkBlock>(block.release(), [this](ChunkBlock* taken) { Give(taken); });
}

void ChunkBlockPool::Give(ChunkBlock* block) {
  std::unique_ptr<ChunkBlock> owned(block);
  TLock lock(mutex_);
  free_.push_back(std::move(owned));
}

std::size_t TWriteAhead::PathHash(const std::string& path) {
  return std::hash<std::string>{}(path) % kPathHashes;
}

TWriteAhead::TWriteAhead(std::size_t threads) : pool_(threads, 1) {
  if (pool_.Threads() == 0) return;
  lastOfHash_.assign(kPathHashes, 0);
  TLock lock(mutex_);
  ring_.assign(kFirstRingSize, nullptr);
}

TWriteAhead::~TWriteAhead() = default;

SampleOutput* TWriteAhead::TakeFree() {
  if (free_ == nullptr) free_ = freed_.exchange(nullptr, std::memory_order_acquire);
  if (free_ == nullptr) {
    all_.push_back(std::make_unique<SampleOutput>(this));
    return all_.back().get();
  }
  SampleOutput* sample = free_;
  free_ = sample->nextFree_;
  return sample;
}

void TWriteAhead::LetGo(SampleOutput& sample) {
  // A pool thread may have taken up a sample whose step was dropped: it leaves it alone, and then it goes.
  auto state = sample.ahead.load();
  for (;;) {
    if (state == AheadState::kRunning) {
      WaitSettled(sample);
      state = sample.ahead.load();
    } else if (sample.ahead.compare_exchange_weak(state, AheadState::kNo)) {
      break;
    }
  }
  if (sample.offered) {
    // Let go before it was taken back: its step was dropped, or could not be posted. Its entry leaves the ring,
    // and what a pool thread made of it is undone.
    {
      TLock lock(mutex_);
      if (sample.slot >= front_.load() && sample.slot < end_) ring_[sample.slot & (ring_.size() - 1)] = nullptr;
    }
    if (sample.createdAhead) sample.place->Remove(sample.path);
  }
  sample.Clear();
  SampleOutput* head = freed_.load(std::memory_order_relaxed);
  do {
    sample.nextFree_ = head;
  } while (!freed_.compare_exchange_weak(head, &sample, std::memory_order_release, std::memory_order_relaxed));
}

TSampleRef TWriteAhead::NewSample(const std::string& path, TOrderedWorker& worker) {
  TSampleRef sample(TakeFree());
  sample->path = path;
  if (pool_.Threads() == 0) return sample;
  sample->number = next_++;
  if (stopped_) {
    // Asked before the write-ahead lock is taken: no other lock is taken while it is held.
    const std::uint64_t collected = worker.Collected();
    TLock lock(mutex_);
    // After a failure that stood nothing is made ahead until its error has been collected: the samples of
    // that time were dropped, and this one comes after them.
    if (standing_ && collected >= resumeAt_) {
      standing_ = false;
      stopped_ = retrying_;
      resumedAt_ = sample->number;
    }
  }
  // The last earlier sample with a path of this hash must be finished (or dropped) first: made in its turn, it
  // would replace a file made ahead.
  std::uint64_t& last = lastOfHash_[PathHash(path)];
  bool earlierDone = last == 0 || last - 1 < resumedAt_ || last - 1 < doneSeen_;
  if (!earlierDone) {
    doneSeen_ = done_.load(std::memory_order_acquire);
    earlierDone = last - 1 < doneSeen_;
  }
  sample->mayGoAhead = earlierDone && !stopped_;
  last = sample->number + 1;
  return sample;
}

void TWriteAhead::Offer(SampleOutput& sample, TOutputPlace& place) {
  if (!sample.mayGoAhead) return;
  bool wake = false;
  {
    TLock lock(mutex_);
    if (stopped_) return;
    // The worker's front is looked at only when the ring seems full (it only moves on).
    if (end_ - frontSeen_ == ring_.size()) frontSeen_ = front_.load(std::memory_order_acquire);
    if (end_ - frontSeen_ == ring_.size()) {
      // Full of samples not yet taken back: twice the room, each entry at its position modulo the new size.
      std::vector<SampleOutput*> larger(2 * ring_.size(), nullptr);
      for (std::uint64_t at = frontSeen_; at < end_; ++at) {
        larger[at & (larger.size() - 1)] = ring_[at & (ring_.size() - 1)];
      }
      ring_.swap(larger);
    }
    sample.offered = true;
    sample.slot = end_;
    sample.epoch = epoch_;
    sample.place = &place;
    ring_[end_++ & (ring_.size() - 1)] = &sample;
    sample.ahead = AheadState::kQueued;
    if (drainers_ < pool_.Threads() && end_ - std::max(claimed_, frontSeen_) >= kWakeBatch) {
      ++drainers_;
      wake = true;
    }
  }
  if (wake) pool_.Submit([this] { Drain(); });
}

std::size_t TWriteAhead::Claim(SampleOutput** batch, std::size_t most) {
  claimed_ = std::max(claimed_, front_.load(std::memory_order_acquire));
  std::size_t count = 0;
  for (; count < most && claimed_ < end_; ++claimed_) {
    SampleOutput* sample = ring_[claimed_ & (ring_.size() - 1)];
    if (sample != nullptr) batch[count++] = sample;
  }
  return count;
}

void TWriteAhead::Drain() {
  SampleOutput* batch[kClaimBatch];
  for (;;) {
    std::size_t count = 0;
    {
      TLock lock(mutex_);
      count = Claim(batch, kClaimBatch);
      if (count == 0) {
        --drainers_;
        return;
      }
    }
    // A claimed sample may meanwhile have been taken back, and even let go and used again: the compare-and-swap
    // in Make decides, and a sample of a later life that is offered may as well be made.
    for (std::size_t i = 0; i < count; ++i) Make(*batch[i]);
  }
}

bool TWriteAhead::Help() {
  SampleOutput* sample = nullptr;
  {
    TLock lock(mutex_);
    if (Claim(&sample, 1) == 0) return false;
  }
  Make(*sample);
  return true;
}

void TWriteAhead::Make(SampleOutput& sample) {
  auto queued = AheadState::kQueued;
  if (!sample.ahead.compare_exchange_strong(queued, AheadState::kRunning)) return;
  // Looked at only now that the sample is taken up, so that UndoAfter either sees it running and waits for it,
  // or this thread sees the stop.
  if (stopped_ || sample.epoch != epoch_) {
    Settle(sample, AheadState::kQueued);
    return;
  }
  sample.DecodePending();
  bool made = false;
  try {
    const std::unique_ptr<TStream> file = sample.place->CreateNew(sample.path);
    sample.createdAhead = file != nullptr;
    made = sample.createdAhead && file->Write(Bytes(sample.pcm), sample.bytes) == sample.bytes;
  } catch (...) {
    // Not made: the sample is made in its turn, where its error, if any, comes out in its place.
  }
  Settle(sample, made ? AheadState::kMade : AheadState::kFailed);
}

void TWriteAhead::Settle(SampleOutput& sample, AheadState state) {
  sample.ahead = state;
  // From here on the sample may be taken back and let go: only the settle lock is touched.
  if (settleWaiters_ > 0) {
    TLock lock(settleMutex_);
    settled_.NotifyAll();
  }
}

void TWriteAhead::WaitSettled(const SampleOutput& sample) {
  if (sample.ahead != AheadState::kRunning) return;
  ++settleWaiters_;
  {
    TLock lock(settleMutex_);
    while (sample.ahead == AheadState::kRunning) settled_.Wait(settleMutex_);
  }
  --settleWaiters_;
}

bool TWriteAhead::TakeBack(SampleOutput& sample, TOutputPlace& place) {
  if (!sample.offered) return false;
  // Its entry in the ring is done with: the reader may use it again.
  front_.store(sample.slot + 1, std::memory_order_release);
  sample.offered = false;
  auto state = AheadState::kQueued;
  while (!sample.ahead.compare_exchange_strong(state, AheadState::kTaken)) {
    if (state != AheadState::kRunning) break;
    // While a thread of the pool makes the sample, the worker makes later ones itself rather than wait.
    if (!Help()) WaitSettled(sample);
    state = AheadState::kQueued;
  }
  if (state == AheadState::kQueued) return false;  // taken before any thread made it: made in its turn
  const bool made = state == AheadState::kMade;
  if (!made && sample.createdAhead) place.Remove(sample.path);
  sample.createdAhead = false;
  sample.ahead = AheadState::kTaken;
  return made;
}

void TWriteAhead::Finished(const SampleOutput& sample) {
  if (pool_.Threads() == 0) return;
  done_.store(sample.number + 1, std::memory_order_release);
}

bool TWriteAhead::UndoAfter(const SampleOutput& failing, TOutputPlace& place) {
  if (pool_.Threads() == 0) return false;
  // The samples offered after the failing one: their steps wait behind its step, so they are not let go
  // before this returns.
  std::vector<SampleOutput*> later;
  {
    TLock lock(mutex_);
    retrying_ = true;
    stopped_ = true;
    for (std::uint64_t at = front_.load(); at < end_; ++at) {
      SampleOutput* sample = ring_[at & (ring_.size() - 1)];
      if (sample != nullptr && sample->number > failing.number) later.push_back(sample);
    }
  }
  bool undone = false;
  for (SampleOutput* sample : later) {
    WaitSettled(*sample);
    if (sample->createdAhead) {
      place.Remove(sample->path);
      undone = true;
    }
    sample->createdAhead = false;
    auto made = AheadState::kMade;
    sample->ahead.compare_exchange_strong(made, AheadState::kFailed);
  }
  return undone;
}

void TWriteAhead::Resume() {
  if (pool_.Threads() == 0) return;
  TLock lock(mutex_);
  retrying_ = false;
  stopped_ = standing_;
}

void TWriteAhead::Stand(TOrderedWorker& worker) {
  if (pool_.Threads() == 0) return;
  const std::uint64_t collected = worker.Collected();
  TLock lock(mutex_);
  retrying_ = false;
  standing_ = true;
  resumeAt_ = collected + 1;
  stopped_ = true;
  ++epoch_;
  // The samples offered after the failing one are dropped with their steps: none is taken back.
  front_.store(end_, std::memory_order_release);
  claimed_ = end_;
}

}  // namespace tarnwell
