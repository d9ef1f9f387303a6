#include "audio/wav_writer.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <thread>

#include "audio/adpcm.h"
#include "streams/errors.h"
#include "streams/null_stream.h"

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
void SkipData(const WavSample& sample, TStream& archive, WavWriter& writer) {
  for (std::uint32_t remaining = sample.dataSize; remaining > 0;) {
    const std::uint32_t n = std::min<std::uint32_t>(remaining, kChunkBytes);
    if (archive.Read(writer.chunk.data(), n) < n) return;
    remaining -= n;
  }
}

// Reads n coded bytes into coded; bytes the archive does not deliver decode as zeros. Returns how many it did
// not deliver.
std::size_t ReadCoded(std::size_t n, TStream& archive, std::uint8_t* coded) {
  const std::size_t got = archive.Read(coded, n);
  if (got < n) std::fill(coded + got, coded + n, std::uint8_t{0});
  return n - got;
}

// Decodes n coded bytes into pcm, behind the room for the header, and sums the sound up when asked to.
void DecodeInto(const std::uint8_t* coded, std::size_t n, std::uint8_t channels, AdpcmState& state,
                std::int16_t* pcm, std::optional<TSoundSummarizer>& summarizer) {
  std::int16_t* samples = pcm + kWavHeaderBytes / 2;
  DecodeToLittleEndian(state, std::span(coded, n), channels, samples);
  if (summarizer) summarizer->Add(std::span(samples, 2 * n));
}

const std::uint8_t* Bytes(const std::int16_t* pcm) { return reinterpret_cast<const std::uint8_t*>(pcm); }

// Posts a step of a sample for the worker; it keeps its captures in the task itself (no allocation per step).
template <typename Step>
void PostStep(WavWriter& writer, Step step, std::size_t weight) {
  static_assert(TTask::kFitsInline<Step>, "a step of the writer is small");
  writer.output.Post(std::move(step), weight);
}

// Runs a step of out in its turn. A step that fails first has every file made ahead for a later sample removed,
// and its failure stands: the run ends with its error, and no file of a sample after it may remain. Every step
// of the writer runs in here, so that no error stops the worker without standing first.
template <typename Step>
void InTurn(SampleOutput& out, WavWriter& w, Step step) {
  try {
    step();
  } catch (...) {
    w.ahead.UndoAfter(out, w.place);
    w.ahead.Stand(w.output);
    throw;
  }
}

// The listener told of the start, and the file created: the first effects of every sample made in its turn.
// When the place keeps the file that exists (whole, as the sample's header says), the writes go nowhere. A
// create that fails is tried once more when files made ahead were in the way (they might have taken the room it
// needed).
void Begin(SampleOutput& out, WavWriter& w) {
  if (w.listener != nullptr) w.listener->SampleStarted({out.key, out.path});
  if (w.place.Keeps(out.path, out.header, out.fileSize)) {
    out.kept = true;
    out.file = std::make_unique<TNullStream>();
    return;
  }
  try {
    out.file = w.place.Create(out.path);
  } catch (const EFCreateError&) {
    if (!w.ahead.UndoAfter(out, w.place)) throw;
    out.file = w.place.Create(out.path);
    w.ahead.Resume();
  }
}

// Writes count bytes to the sample's file in its turn; true when they all went out. What did not go out is
// tried once more when files made ahead were in the way.
bool Write(SampleOutput& out, WavWriter& w, const std::uint8_t* data, std::size_t count) {
  std::size_t put = out.file->Write(data, count);
  if (put == count) return true;
  if (!w.ahead.UndoAfter(out, w.place)) return false;
  put += out.file->Write(data + put, count - put);
  if (put < count) return false;
  w.ahead.Resume();
  return true;
}

// The sample finished: the listener told of the end, once the sample's file is closed (or was made ahead: then
// of its start too).
void Finish(SampleOutput& out, WavWriter& w, bool decoded, bool madeAhead) {
  out.file.reset();
  w.ahead.Finished(out);
  if (w.listener == nullptr) return;
  if (madeAhead) w.listener->SampleStarted({out.key, out.path});
  w.listener->SampleEnded({out.key, out.path, out.id, decoded, out.dataSize, out.bytesMissing, out.kept,
                           out.kept ? 0 : out.fileSize, out.summarizer ? &out.summary : nullptr});
}

// A read of the archive failed: the error takes its place after the effects before it, and after the file's
// creation and placeholder when it met the sample's first data. A failed read ends the run: nothing after it
// is read.
[[noreturn]] void PostFailure(const TSampleRef& out, WavWriter& writer, std::exception_ptr failure, bool first) {
  // Once in a run: its task may take an allocation (an exception_ptr does not move without a possible throw).
  writer.output.Post([out, w = &writer, failure, first] {
    InTurn(*out, *w, [&] {
      if (first) {
        Begin(*out, *w);
        if (!Write(*out, *w, kPlaceholder.data(), kPlaceholder.size())) RaiseWriteError(*out->file);
      }
      std::rethrow_exception(failure);
    });
  });
  writer.output.WaitAndRethrow(failure);
}

// A sample whose file is one write (out->bytes of out->pcm): offered to be made ahead, and finished in its
// turn: its line when it was made ahead, else the file made here. When the write of a decoded sample fails, the
// zero placeholder is put back over the real header that went out with it, so that the cut file does not claim
// data it lacks (overwriting bytes already written needs no more room).
void PostOneWrite(TSampleRef out, WavWriter& writer, bool decoded, bool hasData) {
  // Only small files are made ahead: there the making of the file is most of the work, while a large one is
  // written as fast in its turn, and more threads at it only contend for the processors.
  SampleOutput& sample = *out;
  if (!sample.block && writer.place.MakesAhead()) {
    writer.ahead.Offer(sample, writer.place);
    // Rather than wait for room in a full queue, the reading thread makes files ahead itself.
    while (writer.output.Backlog() >= kQueuedBytes && writer.ahead.Help()) {
    }
  }
  // The step weighs what it holds, and a little for itself.
  const std::size_t weight = sample.block ? kChunkStepBytes : 256 + sample.bytes + sample.codedBytes;
  PostStep(writer, [out = std::move(out), w = &writer, decoded, hasData] {
    InTurn(*out, *w, [&] {
      if (w->ahead.TakeBack(*out, w->place)) {
        Finish(*out, *w, decoded, true);
        return;
      }
      out->DecodePending();
      Begin(*out, *w);
      if (!Write(*out, *w, Bytes(out->pcm), out->bytes)) {
        if (hasData) {
          out->file->Seek(0, soFromBeginning);
          out->file->Write(kPlaceholder.data(), kPlaceholder.size());
        }
        RaiseWriteError(*out->file);
      }
      Finish(*out, *w, decoded, false);
    });
  }, weight);
}

}  // namespace

std::size_t DefaultAheadThreads() {
  // The reading thread and the worker take their share of the processors, and the worker makes files too.
  const std::size_t cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores > 1 ? cores - 1 : 1, 1, kMostAheadThreads);
}

WavWriter::WavWriter(TOutputPlace& outputPlace, TSampleListener* sampleListener, bool writeBehind,
                     std::size_t aheadThreads)
    : place(outputPlace),
      listener(sampleListener),
      chunk(kChunkBytes),
      ahead(writeBehind ? aheadThreads : 0),
      output(kQueuedBytes, !writeBehind) {}

void WriteSampleWav(const WavSample& sample, const std::string& path, std::size_t key, TStream& archive,
                    WavWriter& writer) {
  try {
    QueueSampleWav(sample, path, key, archive, writer);
  } catch (...) {
    writer.output.WaitAndRethrow(std::current_exception());
  }
  writer.output.Wait();
}

// The effects of one sample, in the order of the format's algorithm: its start told, the file with a
// placeholder header, the data chunk by chunk, the real header, its end told. A sample whose file is one
// write (header-only, or one chunk of data with the real header in front) is posted as one step and may be
// made ahead of its turn; a header-only one is finished before its data is read past. A longer one is posted as
// steps: the file's creation and the first chunk (behind the placeholder) form one step, every further chunk
// another, and the last one also puts the header in and finishes the sample. Reading comes before the write it
// feeds, so an error of the archive is posted where it arises: after the data before it, and after the file's
// creation and placeholder when it meets the first chunk.
void QueueSampleWav(const WavSample& sample, const std::string& path, std::size_t key, TStream& archive,
                    WavWriter& writer) {
  if (writer.output.Failed()) writer.output.Wait();
  TSampleRef out = writer.ahead.NewSample(path, writer.output);
  out->key = key;
  out->id = sample.id;
  out->dataSize = sample.dataSize;

  // When every write succeeds the file's size is known before it is written.
  const bool decoded = sample.codec == kCodecImaAdpcm;
  const std::uint64_t fileSize = kWavHeaderBytes + (decoded ? std::uint64_t{4} * sample.dataSize : 0);
  out->fileSize = fileSize;
  out->header = MakeWavHeader(sample, fileSize);
  if (writer.summarize && decoded) {
    out->summarizer.emplace(std::uint64_t{2} * sample.dataSize);
    if (sample.dataSize == 0) out->summary = out->summarizer->Finish();
  }

  if (!decoded || sample.dataSize == 0) {
    out->pcm = out->Own(kWavHeaderBytes / 2);
    std::memcpy(out->pcm, out->header.data(), kWavHeaderBytes);
    out->bytes = kWavHeaderBytes;
    PostOneWrite(std::move(out), writer, decoded, false);
    // The sample is finished first; only then is its data read past, so that an error of the archive met there
    // ends the run after the sample's end, as any other error does.
    if (const std::exception_ptr failure = Attempt([&] { SkipData(sample, archive, writer); })) {
      writer.output.WaitAndRethrow(failure);
    }
    return;
  }

  // The decoding goes to the writing side (the worker, or the thread that makes the file ahead) unless the
  // worker already has half a queue of steps waiting: whichever side has less to do takes it, which keeps the
  // threads busy whether reading or writing is the slower side. Each sample is decoded wholly by one thread, so
  // its decoder state stays with it.
  const bool decodeBehind = writer.decodeOn == WavWriter::DecodeOn::kBalanced
                                ? writer.output.Backlog() < kQueuedBytes / 2
                                : writer.decodeOn == WavWriter::DecodeOn::kWriter;
  const std::uint8_t channels = sample.channels;
  if (sample.dataSize <= kChunkBytes) {
    const std::size_t n = sample.dataSize;
    if (n > kSmallSampleBytes) {
      out->block = writer.blocks.Take();
      out->pcm = out->block->pcm.get();
      out->coded = out->block->coded.get();
    } else {
      // The samples, then the coded bytes, in one buffer of the sample's own.
      out->pcm = out->Own(kWavHeaderBytes / 2 + 2 * n + (n + 1) / 2);
      out->coded = reinterpret_cast<std::uint8_t*>(out->pcm + kWavHeaderBytes / 2 + 2 * n);
    }
    if (const std::exception_ptr failure = Attempt([&] { out->bytesMissing += ReadCoded(n, archive, out->coded); })) {
      PostFailure(out, writer, failure, true);
    }
    out->codedBytes = n;
    out->channels = channels;
    out->bytes = kWavHeaderBytes + 4 * n;
    out->decodePending = true;
    if (!decodeBehind) out->DecodePending();
    std::memcpy(out->pcm, out->header.data(), kWavHeaderBytes);
    PostOneWrite(std::move(out), writer, true, true);
    return;
  }

  AdpcmState state;
  bool first = true;
  for (std::uint32_t remaining = sample.dataSize; remaining > 0;) {
    // Once a write has failed, every step posted from now on is dropped: stop reading (a sample may ask for
    // gigabytes that the archive lacks) and raise the write's error, which is what the run ends with anyway.
    if (!first && writer.output.Failed()) writer.output.Wait();
    const std::uint32_t n = std::min<std::uint32_t>(remaining, kChunkBytes);
    std::shared_ptr<ChunkBlock> block = writer.blocks.Take();
    const std::exception_ptr failure =
        Attempt([&] { out->bytesMissing += ReadCoded(n, archive, block->coded.get()); });
    if (failure) {
      PostFailure(out, writer, failure, first);
    }
    if (!decodeBehind) DecodeInto(block->coded.get(), n, channels, state, block->pcm.get(), out->summarizer);
    remaining -= n;
    const bool last = remaining == 0;
    // The first chunk goes out behind the placeholder header.
    if (first) std::memcpy(block->pcm.get(), kPlaceholder.data(), kWavHeaderBytes);
    PostStep(writer, [out, w = &writer, block = std::move(block), n, first, last, decodeBehind, channels] {
      InTurn(*out, *w, [&] {
        if (decodeBehind) DecodeInto(block->coded.get(), n, channels, out->state, block->pcm.get(), out->summarizer);
        if (last && out->summarizer) out->summary = out->summarizer->Finish();
        if (first) Begin(*out, *w);
        const std::size_t skip = first ? 0 : kWavHeaderBytes;
        if (!Write(*out, *w, Bytes(block->pcm.get()) + skip, kWavHeaderBytes - skip + std::size_t{4} * n)) {
          RaiseWriteError(*out->file);
        }
        if (!last) return;
        out->file->Seek(0, soFromBeginning);
        if (!Write(*out, *w, out->header.data(), out->header.size())) RaiseWriteError(*out->file);
        Finish(*out, *w, true, false);
      });
    }, kChunkStepBytes);
    first = false;
  }
}

void SkipSampleWav(const WavSample& sample, TStream& archive, WavWriter& writer) {
  if (writer.output.Failed()) writer.output.Wait();
  const std::exception_ptr failure = Attempt([&] { SkipData(sample, archive, writer); });
  if (failure) writer.output.WaitAndRethrow(failure);
}

}  // namespace tarnwell
