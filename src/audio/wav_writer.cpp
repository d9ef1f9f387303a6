#include "audio/wav_writer.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>

#include "audio/adpcm.h"
#include "messages/message_table.h"
#include "platform/file_stream.h"
#include "streams/errors.h"

namespace tarnwell {
namespace {

constexpr std::size_t kMostAheadThreads = 4;
constexpr std::array<std::uint8_t, kWavHeaderBytes> kPlaceholder{};
// What a step with a chunk block holds: a chunk's coded bytes and its samples behind the header.
constexpr std::size_t kChunkStepBytes = kChunkBytes + kWavHeaderBytes + 4 * kChunkBytes;
// A sample of at most this many coded bytes has buffers of its own size and may be made ahead of its turn; a
// larger one takes a pooled chunk block, which is used again without the cost of fresh memory.
constexpr std::size_t kSmallSampleBytes = 4096;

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
  DecodeToLittleEndian(state, std::span(coded, n), channels, pcm + kWavHeaderBytes / 2);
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
      out->DecodePending();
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

std::unique_ptr<TStream> CreateOutputFile(const std::string& path) {
  return std::make_unique<TFileStream>(path, fmCreate);
}

std::unique_ptr<TStream> CreateNewOutputFile(const std::string& path) {
  return std::make_unique<TFileStream>(path, fmCreateNew);
}

void RemoveOutputFile(const std::string& path) { RemoveFile(path); }

std::size_t DefaultAheadThreads() {
  // The reading thread and the worker take their share of the processors, and the worker makes files too.
  const std::size_t cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores > 1 ? cores - 1 : 1, 1, kMostAheadThreads);
}

WavBuffers::WavBuffers(bool writeBehind, std::size_t aheadThreads)
    : chunk(kChunkBytes), ahead(writeBehind ? aheadThreads : 0), output(kQueuedBytes, !writeBehind) {}

std::string ProgressLineStart(const std::string& path) {
  const std::size_t pad = path.size() < kProgressColumn ? kProgressColumn - path.size() : 1;
  return std::string(Message(msgUnpacking)) + path + std::string(pad, ' ');
}

void WriteSampleWav(const WavSample& sample, const std::string& outputFolder, TStream& archive, WavBuffers& buffers,
                    TConsole& console) {
  try {
    QueueSampleWav(sample, outputFolder, archive, buffers, console);
  } catch (...) {
    buffers.output.WaitAndRethrow(std::current_exception());
  }
  buffers.output.Wait();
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
    if (!decodeBehind) out->DecodePending();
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
