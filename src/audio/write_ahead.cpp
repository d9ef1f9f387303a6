#include "audio/write_ahead.h"

#include <algorithm>

namespace tarnwell {
namespace {

// Samples offered to be made ahead that wake a sleeping thread of the pool: fewer wakings cost less, and a
// sample that no thread has started when its turn comes is made by the worker.
constexpr std::size_t kWakeBatch = 4;

const std::uint8_t* Bytes(const std::int16_t* pcm) { return reinterpret_cast<const std::uint8_t*>(pcm); }

}  // namespace

void SampleOutput::DecodePending() {
  if (!decodePending) return;
  AdpcmState fresh;
  DecodeToLittleEndian(fresh, std::span(coded, codedBytes), channels, pcm + kWavHeaderBytes / 2);
  decodePending = false;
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

SampleOutput::SampleOutput(TWriteAhead* maker, std::string name) : owner(maker), path(std::move(name)) {}

SampleOutput::~SampleOutput() {
  if (registered) owner->Release(*this);
}

std::size_t TWriteAhead::PathHash(const std::string& path) {
  return std::hash<std::string>{}(path) % kPathHashes;
}

TWriteAhead::TWriteAhead(std::size_t threads) : pool_(threads, kWakeBatch) {}

TWriteAhead::~TWriteAhead() = default;

std::shared_ptr<SampleOutput> TWriteAhead::NewSample(const std::string& path, TOrderedWorker& worker) {
  // Made, and the worker asked, before the write-ahead lock is taken: no other lock is taken while it is
  // held, and a sample that goes at once (an allocation below fails) does not take it again.
  auto sample = std::make_shared<SampleOutput>(this, path);
  if (pool_.Threads() == 0) return sample;
  const std::uint64_t collected = stopped_ ? worker.Collected() : 0;
  TLock lock(mutex_);
  // After a failure that stands nothing is made ahead until its error has been collected and every sample of
  // that time has gone (the steps of those samples were dropped: what the pool made of them would remain).
  if (standing_ && living_ == 0 && running_ == 0 && collected >= resumeAt_) {
    standing_ = false;
    stopped_ = retrying_;
  }
  if (live_.empty()) liveBase_ = next_;
  live_.push_back(sample.get());
  sample->number = next_++;
  sample->registered = true;
  ++living_;
  std::uint32_t& sharing = pathCounts_[PathHash(path)];
  sample->mayGoAhead = !stopped_ && sharing == 0;
  ++sharing;
  return sample;
}

void TWriteAhead::Release(SampleOutput& sample) {
  TLock lock(mutex_);
  --pathCounts_[PathHash(sample.path)];
  live_[sample.number - liveBase_] = nullptr;
  --living_;
  while (!live_.empty() && live_.front() == nullptr) {
    live_.pop_front();
    ++liveBase_;
  }
}

void TWriteAhead::Offer(const std::shared_ptr<SampleOutput>& sample, TOutputPlace& place) {
  if (!sample->mayGoAhead || stopped_) return;
  sample->ahead = SampleOutput::Ahead::kQueued;
  pool_.Submit([this, sample, &place] { MakeAhead(*sample, place); });
}

void TWriteAhead::MakeAhead(SampleOutput& sample, TOutputPlace& place) {
  // Counted as running before the stop is looked at, so that UndoAfter either waits for this thread or this
  // thread sees the stop.
  ++running_;
  auto queued = SampleOutput::Ahead::kQueued;
  if (stopped_ || !sample.ahead.compare_exchange_strong(queued, SampleOutput::Ahead::kRunning)) {
    Settle(nullptr, SampleOutput::Ahead::kNo);
    return;
  }
  sample.DecodePending();
  bool made = false;
  try {
    const std::unique_ptr<TStream> file = place.CreateNew(sample.path);
    sample.createdAhead = file != nullptr;
    made = sample.createdAhead && file->Write(Bytes(sample.pcm), sample.bytes) == sample.bytes;
  } catch (...) {
    // Not made: the sample is made in its turn, where its error, if any, comes out in its place.
  }
  Settle(&sample, made ? SampleOutput::Ahead::kMade : SampleOutput::Ahead::kFailed);
}

void TWriteAhead::Settle(SampleOutput* sample, AheadState state) {
  // Changed under the lock that the waiters look at them under, so that no waiter misses the change.
  {
    TLock lock(settleMutex_);
    if (sample != nullptr) sample->ahead = state;
    --running_;
  }
  settled_.NotifyAll();
}

bool TWriteAhead::Help() { return pool_.RunOne(); }

bool TWriteAhead::TakeBack(SampleOutput& sample, TOutputPlace& place) {
  auto state = SampleOutput::Ahead::kQueued;
  if (sample.ahead == SampleOutput::Ahead::kNo ||
      sample.ahead.compare_exchange_strong(state, SampleOutput::Ahead::kTaken)) {
    return false;
  }
  // While a thread of the pool makes the sample, the worker makes later ones itself rather than wait.
  while ((state = sample.ahead) == SampleOutput::Ahead::kRunning) {
    if (pool_.RunOne()) continue;
    TLock lock(settleMutex_);
    while (sample.ahead == SampleOutput::Ahead::kRunning) settled_.Wait(settleMutex_);
  }
  const bool made = state == SampleOutput::Ahead::kMade;
  if (!made && sample.createdAhead) place.Remove(sample.path);
  sample.createdAhead = false;
  sample.ahead = SampleOutput::Ahead::kTaken;
  return made;
}

bool TWriteAhead::UndoAfter(const SampleOutput& failing, TOutputPlace& place) {
  if (pool_.Threads() == 0) return false;
  {
    TLock lock(mutex_);
    retrying_ = true;
    stopped_ = true;
  }
  {
    TLock lock(settleMutex_);
    while (running_ != 0) settled_.Wait(settleMutex_);
  }
  std::vector<std::string> made;
  {
    TLock lock(mutex_);
    for (std::uint64_t number = std::max(failing.number + 1, liveBase_); number < liveBase_ + live_.size(); ++number) {
      if (live_[number - liveBase_] == nullptr) continue;
      SampleOutput& later = *live_[number - liveBase_];
      if (later.createdAhead) made.push_back(later.path);
      later.createdAhead = false;
      auto state = SampleOutput::Ahead::kMade;
      later.ahead.compare_exchange_strong(state, SampleOutput::Ahead::kFailed);
    }
  }
  for (const std::string& path : made) place.Remove(path);
  return !made.empty();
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
}

}  // namespace tarnwell
