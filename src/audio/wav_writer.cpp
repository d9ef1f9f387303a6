#include "audio/wav_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>

#include "audio/adpcm.h"
#include "messages/message_table.h"
#include "platform/bytes.h"
#include "platform/errors.h"
#include "platform/file_stream.h"

namespace tarnwell {
namespace {

constexpr std::uint32_t kFormatChunkBytes = 18;
// Steps that may wait for the worker; with the block being filled and the one being written, this bounds the
// blocks in use (and so the writer's memory) at kQueuedSteps + 2.
constexpr std::size_t kQueuedSteps = 16;
constexpr std::uint16_t kFormatPcm = 1;

void StoreTag(std::uint8_t* p, const char (&tag)[5]) { std::memcpy(p, tag, 4); }

std::uint32_t Capped32(std::uint64_t value) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xFFFFFFFFu));
}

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

constexpr std::array<std::uint8_t, kWavHeaderBytes> kPlaceholder{};

// Takes the writes of a sample whose file is not written (test mode, or a file kept) and drops them.
class TDiscardStream : public TStream {
 public:
  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void*, std::size_t count) override { return count; }
  std::int64_t Seek(std::int64_t, std::uint16_t) override { return 0; }
};

// One sample's file and line, shared by the steps that the worker carries out for it.
struct SampleOutput {
  std::string path;
  std::string lineStart;  // "Unpacking <path>" and its padding
  std::unique_ptr<TStream> file;
  AdpcmState state;  // the decoder's, when the worker decodes the sample
  const WriterOptions* options = nullptr;
  std::uint32_t id = 0;
  std::uint32_t codedBytes = 0;
  std::uint64_t fileSize = 0;      // what the file takes when every write succeeds
  std::uint64_t bytesMissing = 0;  // set by the reading side before it posts the sample's last step
  bool kept = false;

  // The line's start and the file created: the first effects of every sample.
  void Begin(TConsole& console, const OutputCreator& createOutput) {
    if (options->printLines) console.Print(lineStart);
    kept = options->mode == OutputMode::kNoClobber && KeepsExistingOutput(path);
    if (options->mode == OutputMode::kTest || kept) {
      file = std::make_unique<TDiscardStream>();
    } else {
      file = createOutput(path);
    }
  }
  // The file closed and the line finished.
  void End(TConsole& console, int result) {
    file.reset();
    if (options->printLines) console.PrintLn(kept ? kKeptResult : Message(result));
    if (options->observer == nullptr) return;
    const bool written = options->mode != OutputMode::kTest && !kept;
    options->observer->SampleFinished(
        {path, id, result == msgOk, codedBytes, bytesMissing, kept, written ? fileSize : std::uint64_t{0}});
  }
};

// Reads past dataSize bytes of data that is not decoded, forward only (a compressed archive cannot seek back),
// so that the next sample of the pass is read from its own data.
void SkipData(const WavSample& sample, TStream& archive, WavBuffers& buffers) {
  for (std::uint32_t remaining = sample.dataSize; remaining > 0;) {
    const std::size_t n = std::min<std::size_t>(remaining, kChunkBytes);
    if (archive.Read(buffers.chunk.data(), n) < n) return;
    remaining -= static_cast<std::uint32_t>(n);
  }
}

// Reads one chunk of n coded bytes into block; bytes the archive does not deliver decode as zeros. Returns how
// many it did not deliver.
std::size_t ReadChunk(std::size_t n, TStream& archive, ChunkBlock& block) {
  const std::size_t got = archive.Read(block.coded.data(), n);
  if (got < n) std::fill(block.coded.begin() + static_cast<std::ptrdiff_t>(got),
                         block.coded.begin() + static_cast<std::ptrdiff_t>(n), std::uint8_t{0});
  return n - got;
}

// Decodes the n coded bytes of block into its samples, behind the room for the header.
void DecodeChunkOf(ChunkBlock& block, std::size_t n, std::uint8_t channels, AdpcmState& state) {
  std::int16_t* samples = block.pcm.data() + kWavHeaderBytes / 2;
  DecodeChunk(state, std::span(block.coded.data(), n), channels, std::span(samples, 2 * n));
  ToLittleEndian(samples, 2 * n);
}

const std::uint8_t* PcmBytes(const ChunkBlock& block) {
  return reinterpret_cast<const std::uint8_t*>(block.pcm.data());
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

WavBuffers::WavBuffers(bool writeBehind) : chunk(kChunkBytes), output(kQueuedSteps, !writeBehind) {}

std::unique_ptr<TStream> CreateOutputFile(const std::string& path) {
  return std::make_unique<TFileStream>(path, fmCreate);
}

std::string SampleWavPath(const std::string& outputFolder, std::uint32_t id) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string path = outputFolder;
  for (int shift = 28; shift >= 0; shift -= 4) path += kDigits[(id >> shift) & 15];
  return path + Message(msgExtWav);
}

std::array<std::uint8_t, kWavHeaderBytes> MakeWavHeader(const WavSample& sample, std::uint64_t fileSize) {
  const std::uint32_t bytesPerSample = sample.bitsPerSample / 8u;
  std::array<std::uint8_t, kWavHeaderBytes> h{};
  StoreTag(&h[0], "RIFF");
  StoreLE32(&h[4], Capped32(fileSize - 8));
  StoreTag(&h[8], "WAVE");
  StoreTag(&h[12], "fmt ");
  StoreLE32(&h[16], kFormatChunkBytes);
  StoreLE16(&h[20], kFormatPcm);
  StoreLE16(&h[22], sample.channels);
  StoreLE32(&h[24], sample.sampleRate);
  StoreLE32(&h[28], sample.sampleRate * sample.channels * bytesPerSample);
  StoreLE16(&h[32], static_cast<std::uint16_t>(sample.channels * bytesPerSample));
  StoreLE16(&h[34], sample.bitsPerSample);
  StoreLE16(&h[36], 0);
  StoreTag(&h[38], "data");
  StoreLE32(&h[42], Capped32(fileSize - kWavHeaderBytes));
  return h;
}

// The effects of one sample, in the order of the format's algorithm: the line's start, the file with a
// placeholder header, the data chunk by chunk, the real header, the line's result. They are posted to the
// worker as steps: the file's creation and the first chunk (written with the header in front) form one step,
// every further chunk another, and the last one also puts the header in and finishes the line. Reading comes
// before the write it feeds, so an error of the archive is posted where it arises: after the data before it,
// and after the file's creation and placeholder when it meets the first chunk.
void QueueSampleWav(const WavSample& sample, const std::string& outputFolder, TStream& archive, WavBuffers& buffers,
                    TConsole& console) {
  if (buffers.output.Failed()) buffers.output.Wait();
  auto out = std::make_shared<SampleOutput>();
  out->path = SampleWavPath(outputFolder, sample.id);
  const std::size_t pad = out->path.size() < kProgressColumn ? kProgressColumn - out->path.size() : 1;
  out->lineStart = std::string(Message(msgUnpacking)) + out->path + std::string(pad, ' ');
  TConsole* const con = &console;
  const OutputCreator* const create = &buffers.createOutput;

  // When every write succeeds the file's size is known before it is written.
  const bool decoded = sample.codec == kCodecImaAdpcm;
  const std::uint64_t fileSize = kWavHeaderBytes + (decoded ? std::uint64_t{4} * sample.dataSize : 0);
  out->options = &buffers.options;
  out->id = sample.id;
  out->codedBytes = sample.dataSize;
  out->fileSize = fileSize;
  const std::array<std::uint8_t, kWavHeaderBytes> header = MakeWavHeader(sample, fileSize);

  if (!decoded || sample.dataSize == 0) {
    buffers.output.Post([out, con, create, header, decoded] {
      out->Begin(*con, *create);
      out->file->WriteBuffer(header.data(), header.size());
      out->End(*con, decoded ? msgOk : msgUnknownFormat);
    });
    // The sample is finished with its line; only then is its data read past, so that an error of the archive
    // met there ends the run after that line, as any other error does.
    const std::exception_ptr failure = Attempt([&] { SkipData(sample, archive, buffers); });
    if (failure) buffers.output.WaitAndRethrow(failure);
    return;
  }

  // The worker decodes the sample too unless it already has half a queue of steps waiting: whichever thread
  // has less to do takes the decoding, which keeps both busy whether reading or writing is the slower side.
  // Each sample is decoded wholly by one of them, so its decoder state stays with one thread.
  const bool decodeBehind = buffers.decodeOn == WavBuffers::DecodeOn::kBalanced
                                ? buffers.output.Backlog() < kQueuedSteps / 2
                                : buffers.decodeOn == WavBuffers::DecodeOn::kWriter;
  AdpcmState state;
  bool first = true;
  for (std::uint32_t remaining = sample.dataSize; remaining > 0;) {
    // Once a write has failed, every step posted from now on is dropped: stop reading (a sample may ask for
    // gigabytes that the archive lacks) and raise the write's error, which is what the run ends with anyway.
    if (!first && buffers.output.Failed()) buffers.output.Wait();
    const std::size_t n = std::min<std::size_t>(remaining, kChunkBytes);
    std::shared_ptr<ChunkBlock> block = buffers.blocks.Take();
    const std::exception_ptr failure = Attempt([&] { out->bytesMissing += ReadChunk(n, archive, *block); });
    if (failure) {
      buffers.output.Post([out, con, create, failure, first] {
        if (first) {
          out->Begin(*con, *create);
          out->file->WriteBuffer(kPlaceholder.data(), kPlaceholder.size());
        }
        std::rethrow_exception(failure);
      });
      buffers.output.WaitAndRethrow(failure);
    }
    if (!decodeBehind) DecodeChunkOf(*block, n, sample.channels, state);
    remaining -= static_cast<std::uint32_t>(n);
    const bool last = remaining == 0;
    // The first chunk goes out behind the header: the real one when it is also the last, else the placeholder.
    if (first) std::memcpy(block->pcm.data(), last ? header.data() : kPlaceholder.data(), kWavHeaderBytes);
    const std::uint8_t channels = sample.channels;
    buffers.output.Post([out, con, create, block, n, first, last, header, decodeBehind, channels] {
      if (decodeBehind) DecodeChunkOf(*block, n, channels, out->state);
      if (first) out->Begin(*con, *create);
      const std::size_t skip = first ? 0 : kWavHeaderBytes;
      const std::size_t bytes = kWavHeaderBytes - skip + 4 * n;
      if (out->file->Write(PcmBytes(*block) + skip, bytes) != bytes) {
        // A real header went out with data that did not: put the placeholder back, so that the cut file does
        // not claim data it lacks (overwriting bytes already written needs no more room).
        if (first && last) {
          out->file->Seek(0, soFromBeginning);
          out->file->Write(kPlaceholder.data(), kPlaceholder.size());
        }
        RaiseWriteError(*out->file);
      }
      if (!last) return;
      if (!first) {
        out->file->Seek(0, soFromBeginning);
        out->file->WriteBuffer(header.data(), header.size());
      }
      out->End(*con, msgOk);
    });
    first = false;
  }
}

void SkipSampleWav(const WavSample& sample, TStream& archive, WavBuffers& buffers) {
  if (buffers.output.Failed()) buffers.output.Wait();
  const std::exception_ptr failure = Attempt([&] { SkipData(sample, archive, buffers); });
  if (failure) buffers.output.WaitAndRethrow(failure);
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

}  // namespace tarnwell
