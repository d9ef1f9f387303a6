#include "audio/write_behind.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>

#include "audio/adpcm.h"
#include "audio/wav_writer.h"
#include "audio/writer_options.h"
#include "messages/message_table.h"
#include "platform/errors.h"

namespace tarnwell {
namespace {

constexpr std::array<std::uint8_t, kWavHeaderBytes> kPlaceholder{};
// What a step with a chunk block holds: a chunk's coded bytes and its samples behind the header.
constexpr std::size_t kChunkStepBytes = kChunkBytes + kWavHeaderBytes + 4 * kChunkBytes;
// A sample of at most this many coded bytes has buffers of its own size and may be made ahead of its turn; a
// larger one takes a pooled chunk block, which is used again without the cost of fresh memory.
constexpr std::size_t kSmallSampleBytes = 4096;
// Samples offered to be made ahead that wake a sleeping thread of the pool: fewer wakings cost less, and a
// sample that no thread has started when its turn comes is made by the worker.
constexpr std::size_t kWakeBatch = 4;

// The samples go out little-endian whatever the host's order.
void ToLittleEndian(std::int16_t* samples, std::size_t count) {
  if constexpr (std::endian::native != std::endian::little) {
    for (std::size_t i = 0; i < count; ++i) {
      const auto value = static_cast<std::uint16_t>(samples[i]);
      samples[i] = static_cast<std::int16_t>((value >> 8) | (value << 8));
    }
  }
}

// Runs step and hands back the error it raised, if any, so that the error can take its place among the effects.
template <typename Step>
std::exception_ptr Attempt(Step step) {
  try {
    step();
    return nullptr;
  } catch (...) {
    return std::current_exception();
  }
}

// Reads past dataSize bytes of data that is not decoded, forward only (a compressed archive cannot seek back),
// so that the next sample of the pass is read from its own data.
void SkipData(const WavSample& sample, TStream& archive, WavBuffers& buffers) {
  for (std::uint32_t remaining = sample.dataSize; remaining > 0;) {
    const std::size_t n = std::min<std::size_t>(remaining, kChunkBytes);
    if (archive.Read(buffers.chunk.data(), n) < n) return;
    remaining -= static_cast<std::uint32_t>(n);
  }
}

// Reads n coded bytes into coded; bytes the archive does not deliver decode as zeros. Returns how many it did
// not deliver.
std::size_t ReadCoded(std::size_t n, TStream& archive, std::uint8_t* coded) {
  const std::size_t got = archive.Read(coded, n);
  if (got < n) std::fill(coded + got, coded + n, std::uint8_t{0});
  return n - got;
}

// Takes the writes of a sample whose file is not written (test mode, or a file kept) and drops them.
class TDiscardStream : public TStream {
 public:
  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void*, std::size_t count) override { return count; }
  std::int64_t Seek(std::int64_t, std::uint16_t) override { return 0; }
};

// Decodes n coded bytes into pcm, behind the room for the header.
void DecodeInto(const std::uint8_t* coded, std::size_t n, std::uint8_t channels, AdpcmState& state,
                std::int16_t* pcm) {
  std::int16_t* samples = pcm + kWavHeaderBytes / 2;
  DecodeChunk(state, std::span(coded, n), channels, std::span(samples, 2 * n));
  ToLittleEndian(samples, 2 * n);
}

// The decoding of a sample of one write that was left to the thread that writes it.
void DecodePending(SampleOutput& out) {
  if (!out.decodePending) return;
  AdpcmState state;
  DecodeInto(out.coded, out.codedBytes, out.channels, state, out.pcm);
  out.decodePending = false;
}

const std::uint8_t* Bytes(const std::int16_t* pcm) { return reinterpret_cast<const std::uint8_t*>(pcm); }

// What the steps on the worker use: the console, the maker of files in their turn, and the making ahead.
struct Context {
  TConsole* console;
  const OutputCreator* create;
  const OutputRemover* remove;
  TWriteAhead* ahead;
  TOrderedWorker* worker;
};

// Runs a step of out in its turn. A step that fails first has every file made ahead for a later sample removed:
// the run ends with its error, and no file of a sample after it may remain.
template <typename Step>
void InTurn(SampleOutput& out, const Context& c, Step step) {
  try {
    step();
  } catch (...) {
    c.ahead->UndoAfter(out, *c.worker, *c.remove);
    throw;
  }
}

// The line's start and the file created: the first effects of every sample made in its turn. In test mode, or
// for a file that a run which keeps existing files keeps, the writes go nowhere. A create that fails is tried
// once more when files made ahead were in the way (they might have taken the room it needed).
void Begin(SampleOutput& out, const Context& c) {
  if (out.options->printLines) c.console->Print(out.lineStart);
  out.kept = out.options->mode == OutputMode::kNoClobber && KeepsExistingOutput(out.path);
  if (out.options->mode == OutputMode::kTest || out.kept) {
    out.file = std::make_unique<TDiscardStream>();
    return;
  }
  try {
    out.file = (*c.create)(out.path);
  } catch (const EFCreateError&) {
    if (!c.ahead->UndoAfter(out, *c.worker, *c.remove)) throw;
    out.file = (*c.create)(out.path);
  }
}

// Writes count bytes to the sample's file in its turn; true when they all went out. What did not go out is
// tried once more when files made ahead were in the way.
bool Write(SampleOutput& out, const Context& c, const std::uint8_t* data, std::size_t count) {
  std::size_t put = out.file->Write(data, count);
  if (put < count && c.ahead->UndoAfter(out, *c.worker, *c.remove)) put += out.file->Write(data + put, count - put);
  return put == count;
}

// The line finished and the sample reported, once its file is closed (or was made ahead).
void Finish(const SampleOutput& out, const Context& c, int result, bool madeAhead) {
  if (madeAhead && out.options->printLines) c.console->Print(out.lineStart);
  if (out.options->printLines) c.console->PrintLn(out.kept ? kKeptResult : Message(result));
  if (out.options->observer == nullptr) return;
  const bool written = out.options->mode != OutputMode::kTest && !out.kept;
  out.options->observer->SampleFinished(
      {out.path, out.id, result == msgOk, out.dataSize, out.bytesMissing, out.kept, written ? out.fileSize : 0});
}

// The file closed and the line finished.
void End(SampleOutput& out, const Context& c, int result) {
  out.file.reset();
  Finish(out, c, result, false);
}

// A read of the archive failed: the error takes its place after the effects before it, and after the file's
// creation and placeholder when it met the sample's first data. A failed read ends the run: nothing after it
// is read.
[[noreturn]] void PostFailure(const std::shared_ptr<SampleOutput>& out, const Context& c, WavBuffers& buffers,
                              std::exception_ptr failure, bool first) {
  buffers.output.Post([out, c, failure, first] {
    InTurn(*out, c, [&] {
      if (first) {
        Begin(*out, c);
        if (!Write(*out, c, kPlaceholder.data(), kPlaceholder.size())) RaiseWriteError(*out->file);
      }
      std::rethrow_exception(failure);
    });
  });
  buffers.output.WaitAndRethrow(failure);
}

// A sample whose file is one write (out->bytes of out->pcm): offered to be made ahead, and finished in its
// turn: its line when it was made ahead, else the file made here. When the write of a decoded sample fails, the
// zero placeholder is put back over the real header that went out with it, so that the cut file does not claim
// data it lacks (overwriting bytes already written needs no more room).
void PostOneWrite(const std::shared_ptr<SampleOutput>& out, const Context& c, WavBuffers& buffers, int result,
                  bool decoded) {
  // Only small files are made ahead: there the making of the file is most of the work, while a large one is
  // written as fast in its turn, and more threads at it only contend for the processors. In test mode no file
  // is made at all.
  if (!out->block && buffers.options.mode != OutputMode::kTest && buffers.createNewOutput && buffers.removeOutput) {
    buffers.ahead.Offer(out, buffers.createNewOutput);
    // Rather than wait for room in a full queue, the reading thread makes files ahead itself.
    while (buffers.output.Backlog() >= kQueuedBytes && buffers.ahead.Help()) {
    }
  }
  // The step weighs what it holds, and a little for itself.
  const std::size_t weight = out->block ? kChunkStepBytes : 256 + out->bytes + out->codedBytes;
  buffers.output.Post([out, c, result, decoded] {
    if (c.ahead->TakeBack(*out, *c.remove)) {
      Finish(*out, c, result, true);
      return;
    }
    InTurn(*out, c, [&] {
      DecodePending(*out);
      Begin(*out, c);
      if (!Write(*out, c, Bytes(out->pcm), out->bytes)) {
        if (decoded) {
          out->file->Seek(0, soFromBeginning);
          out->file->Write(kPlaceholder.data(), kPlaceholder.size());
        }
        RaiseWriteError(*out->file);
      }
      End(*out, c, result);
    });
  }, weight);
}

}  // namespace

std::shared_ptr<ChunkBlock> ChunkBlockPool::Take() {
  std::unique_ptr<ChunkBlock> block;
  {
    std::lock_guard lock(mutex_);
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
  std::lock_guard lock(mutex_);
  free_.push_back(std::move(owned));
}

SampleOutput::SampleOutput(TWriteAhead* maker, std::uint64_t order, std::string name)
    : owner(maker), number(order), path(std::move(name)) {}

SampleOutput::~SampleOutput() { owner->Release(*this); }

std::size_t TWriteAhead::PathHash(const std::string& path) {
  return std::hash<std::string>{}(path) % kPathHashes;
}

TWriteAhead::TWriteAhead(std::size_t threads) : pool_(threads, kWakeBatch) {}

TWriteAhead::~TWriteAhead() = default;

std::shared_ptr<SampleOutput> TWriteAhead::NewSample(const std::string& path, TOrderedWorker& worker) {
  std::lock_guard lock(mutex_);
  auto sample = std::make_shared<SampleOutput>(this, next_++, path);
  if (pool_.Threads() == 0) return sample;
  // After a failure nothing is made ahead until its error has been collected and every sample of that time
  // has gone.
  if (stopped_ && living_ == 0 && running_ == 0 && worker.Collected() >= resumeAt_) stopped_ = false;
  std::uint32_t& sharing = pathCounts_[PathHash(path)];
  sample->mayGoAhead = !stopped_ && sharing == 0;
  ++sharing;
  if (live_.empty()) liveBase_ = sample->number;
  live_.push_back(sample.get());
  ++living_;
  return sample;
}

void TWriteAhead::Release(SampleOutput& sample) {
  if (pool_.Threads() == 0) return;
  std::lock_guard lock(mutex_);
  --pathCounts_[PathHash(sample.path)];
  live_[sample.number - liveBase_] = nullptr;
  --living_;
  while (!live_.empty() && live_.front() == nullptr) {
    live_.pop_front();
    ++liveBase_;
  }
}

void TWriteAhead::Offer(const std::shared_ptr<SampleOutput>& sample, const OutputCreator& createNew) {
  if (!sample->mayGoAhead || stopped_) return;
  sample->ahead = SampleOutput::Ahead::kQueued;
  pool_.Submit([this, sample, &createNew] { MakeAhead(*sample, createNew); });
}

void TWriteAhead::MakeAhead(SampleOutput& sample, const OutputCreator& createNew) {
  // Counted as running before the stop is looked at, so that UndoAfter either waits for this thread or this
  // thread sees the stop.
  ++running_;
  auto queued = SampleOutput::Ahead::kQueued;
  if (stopped_ || !sample.ahead.compare_exchange_strong(queued, SampleOutput::Ahead::kRunning)) {
    Settle(nullptr, SampleOutput::Ahead::kNo);
    return;
  }
  DecodePending(sample);
  bool made = false;
  try {
    const std::unique_ptr<TStream> file = createNew(sample.path);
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
    std::lock_guard lock(settleMutex_);
    if (sample != nullptr) sample->ahead = state;
    --running_;
  }
  settled_.notify_all();
}

bool TWriteAhead::Help() { return pool_.RunOne(); }

bool TWriteAhead::TakeBack(SampleOutput& sample, const OutputRemover& remove) {
  auto state = SampleOutput::Ahead::kQueued;
  if (sample.ahead == SampleOutput::Ahead::kNo ||
      sample.ahead.compare_exchange_strong(state, SampleOutput::Ahead::kTaken)) {
    return false;
  }
  // While a thread of the pool makes the sample, the worker makes later ones itself rather than wait.
  while ((state = sample.ahead) == SampleOutput::Ahead::kRunning) {
    if (pool_.RunOne()) continue;
    std::unique_lock lock(settleMutex_);
    settled_.wait(lock, [&] { return sample.ahead != SampleOutput::Ahead::kRunning; });
  }
  const bool made = state == SampleOutput::Ahead::kMade;
  if (!made && sample.createdAhead) remove(sample.path);
  sample.createdAhead = false;
  sample.ahead = SampleOutput::Ahead::kTaken;
  return made;
}

bool TWriteAhead::UndoAfter(const SampleOutput& failing, TOrderedWorker& worker, const OutputRemover& remove) {
  if (pool_.Threads() == 0) return false;
  const std::uint64_t collected = worker.Collected();
  stopped_ = true;
  {
    std::unique_lock lock(settleMutex_);
    settled_.wait(lock, [&] { return running_ == 0; });
  }
  std::vector<std::string> made;
  {
    std::lock_guard lock(mutex_);
    resumeAt_ = collected + 1;
    for (std::uint64_t number = std::max(failing.number + 1, liveBase_); number < liveBase_ + live_.size(); ++number) {
      if (live_[number - liveBase_] == nullptr) continue;
      SampleOutput& later = *live_[number - liveBase_];
      if (later.createdAhead) made.push_back(later.path);
      later.createdAhead = false;
      auto state = SampleOutput::Ahead::kMade;
      later.ahead.compare_exchange_strong(state, SampleOutput::Ahead::kFailed);
    }
  }
  for (const std::string& path : made) remove(path);
  return !made.empty();
}

// The effects of one sample, in the order of the format's algorithm: the line's start, the file with a
// placeholder header, the data chunk by chunk, the real header, the line's result. A sample whose file is one
// write (header-only, or one chunk of data with the real header in front) is posted as one step and may be
// made ahead of its turn; a header-only one is finished before its data is read past. A longer one is posted as
// steps: the file's creation and the first chunk (behind the placeholder) form one step, every further chunk
// another, and the last one also puts the header in and finishes the line. Reading comes before the write it
// feeds, so an error of the archive is posted where it arises: after the data before it, and after the file's
// creation and placeholder when it meets the first chunk.
void QueueSampleWav(const WavSample& sample, const std::string& outputFolder, TStream& archive, WavBuffers& buffers,
                    TConsole& console) {
  if (buffers.output.Failed()) buffers.output.Wait();
  const std::shared_ptr<SampleOutput> out =
      buffers.ahead.NewSample(SampleWavPath(outputFolder, sample.id), buffers.output);
  out->lineStart = ProgressLineStart(out->path);
  out->options = &buffers.options;
  out->id = sample.id;
  out->dataSize = sample.dataSize;
  const Context c{&console, &buffers.createOutput, &buffers.removeOutput, &buffers.ahead, &buffers.output};

  // When every write succeeds the file's size is known before it is written.
  const bool decoded = sample.codec == kCodecImaAdpcm;
  const std::uint64_t fileSize = kWavHeaderBytes + (decoded ? std::uint64_t{4} * sample.dataSize : 0);
  out->fileSize = fileSize;
  const std::array<std::uint8_t, kWavHeaderBytes> header = MakeWavHeader(sample, fileSize);

  if (!decoded || sample.dataSize == 0) {
    out->own = std::make_unique_for_overwrite<std::int16_t[]>(kWavHeaderBytes / 2);
    out->pcm = out->own.get();
    std::memcpy(out->pcm, header.data(), kWavHeaderBytes);
    out->bytes = kWavHeaderBytes;
    PostOneWrite(out, c, buffers, decoded ? msgOk : msgUnknownFormat, false);
    // The sample is finished with its line; only then is its data read past, so that an error of the archive
    // met there ends the run after that line, as any other error does.
    if (const std::exception_ptr failure = Attempt([&] { SkipData(sample, archive, buffers); })) {
      buffers.output.WaitAndRethrow(failure);
    }
    return;
  }

  // The decoding goes to the writing side (the worker, or the thread that makes the file ahead) unless the
  // worker already has half a queue of steps waiting: whichever side has less to do takes it, which keeps the
  // threads busy whether reading or writing is the slower side. Each sample is decoded wholly by one thread, so
  // its decoder state stays with it.
  const bool decodeBehind = buffers.decodeOn == WavBuffers::DecodeOn::kBalanced
                                ? buffers.output.Backlog() < kQueuedBytes / 2
                                : buffers.decodeOn == WavBuffers::DecodeOn::kWriter;
  const std::uint8_t channels = sample.channels;
  if (sample.dataSize <= kChunkBytes) {
    const std::size_t n = sample.dataSize;
    if (n > kSmallSampleBytes) {
      out->block = buffers.blocks.Take();
      out->pcm = out->block->pcm.get();
      out->coded = out->block->coded.get();
    } else {
      // The samples, then the coded bytes, in one buffer of the sample's own.
      out->own = std::make_unique_for_overwrite<std::int16_t[]>(kWavHeaderBytes / 2 + 2 * n + (n + 1) / 2);
      out->pcm = out->own.get();
      out->coded = reinterpret_cast<std::uint8_t*>(out->pcm + kWavHeaderBytes / 2 + 2 * n);
    }
    if (const std::exception_ptr failure = Attempt([&] { out->bytesMissing += ReadCoded(n, archive, out->coded); })) {
      PostFailure(out, c, buffers, failure, true);
    }
    out->codedBytes = n;
    out->channels = channels;
    out->bytes = kWavHeaderBytes + 4 * n;
    out->decodePending = true;
    if (!decodeBehind) DecodePending(*out);
    std::memcpy(out->pcm, header.data(), kWavHeaderBytes);
    PostOneWrite(out, c, buffers, msgOk, true);
    return;
  }

  AdpcmState state;
  bool first = true;
  for (std::uint32_t remaining = sample.dataSize; remaining > 0;) {
    // Once a write has failed, every step posted from now on is dropped: stop reading (a sample may ask for
    // gigabytes that the archive lacks) and raise the write's error, which is what the run ends with anyway.
    if (!first && buffers.output.Failed()) buffers.output.Wait();
    const std::size_t n = std::min<std::size_t>(remaining, kChunkBytes);
    std::shared_ptr<ChunkBlock> block = buffers.blocks.Take();
    const std::exception_ptr failure =
        Attempt([&] { out->bytesMissing += ReadCoded(n, archive, block->coded.get()); });
    if (failure) {
      PostFailure(out, c, buffers, failure, first);
    }
    if (!decodeBehind) DecodeInto(block->coded.get(), n, channels, state, block->pcm.get());
    remaining -= static_cast<std::uint32_t>(n);
    const bool last = remaining == 0;
    // The first chunk goes out behind the placeholder header.
    if (first) std::memcpy(block->pcm.get(), kPlaceholder.data(), kWavHeaderBytes);
    buffers.output.Post([out, c, block, n, first, last, header, decodeBehind, channels] {
      InTurn(*out, c, [&] {
        if (decodeBehind) DecodeInto(block->coded.get(), n, channels, out->state, block->pcm.get());
        if (first) Begin(*out, c);
        const std::size_t skip = first ? 0 : kWavHeaderBytes;
        if (!Write(*out, c, Bytes(block->pcm.get()) + skip, kWavHeaderBytes - skip + 4 * n)) {
          RaiseWriteError(*out->file);
        }
        if (!last) return;
        out->file->Seek(0, soFromBeginning);
        if (!Write(*out, c, header.data(), header.size())) RaiseWriteError(*out->file);
        End(*out, c, msgOk);
      });
    }, kChunkStepBytes);
    first = false;
  }
}

void SkipSampleWav(const WavSample& sample, TStream& archive, WavBuffers& buffers) {
  if (buffers.output.Failed()) buffers.output.Wait();
  const std::exception_ptr failure = Attempt([&] { SkipData(sample, archive, buffers); });
  if (failure) buffers.output.WaitAndRethrow(failure);
}

}  // namespace tarnwell
