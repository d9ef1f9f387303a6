// One sample out as a RIFF/WAVE file of 16-bit PCM, with its progress line on the console.
//
// The file starts with a 46-byte header whose format chunk is 18 bytes long (with an extra-size field of 0).
// The header's channel count, rates and bit depth are copied from the sample's record as they stand, while the
// data is always 16-bit PCM, two samples per coded byte.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/write_behind.h"
#include "audio/writer_options.h"
#include "platform/console.h"
#include "platform/ordered_worker.h"
#include "platform/stream.h"

namespace tarnwell {

inline constexpr std::uint8_t kCodecImaAdpcm = 2;
// The column that the progress line pads the path to before its result.
inline constexpr std::size_t kProgressColumn = 50;

// What the writer needs of a sample's record.
struct WavSample {
  std::uint32_t id = 0;
  std::uint32_t sampleRate = 0;
  std::uint8_t codec = 0;
  std::uint8_t bitsPerSample = 0;
  std::uint8_t channels = 0;
  std::uint32_t dataSize = 0;  // coded bytes
};

// Creates the output file of a sample under path, replacing one that exists, or raises EFCreateError. The
// program's writer makes a TFileStream (CreateOutputFile); tests and fuzzing may hand it a stream of their own.
std::unique_ptr<TStream> CreateOutputFile(const std::string& path);
// Creates the output file only when nothing has its name yet, else raises EFCreateError; and removes a file so
// made. The files that the writer makes ahead of their turn go through these (see audio/write_behind.h).
std::unique_ptr<TStream> CreateNewOutputFile(const std::string& path);
void RemoveOutputFile(const std::string& path);

// How many threads make files ahead of their turn by default: one fewer than the processor has cores (at least
// one), at most 4.
std::size_t DefaultAheadThreads();

// What the writer keeps for the whole run: a chunk buffer for data that is read past, the blocks of chunks on
// their way, the worker that carries out the writer's effects (the progress lines and the files) in order
// while the next samples are read, and the threads that make files ahead of their turn. With writeBehind false
// everything happens within the calls.
struct WavBuffers {
  // Which thread decodes a sample: the one that has less to do when the sample starts, or always the same one
  // (for kWriter: the worker, or the thread that makes the file ahead). Only the speed depends on it.
  enum class DecodeOn { kBalanced, kReader, kWriter };

  explicit WavBuffers(bool writeBehind = true, std::size_t aheadThreads = DefaultAheadThreads());
  DecodeOn decodeOn = DecodeOn::kBalanced;
  OutputCreator createOutput = CreateOutputFile;
  // Files are made ahead only while both are set; a test or fuzzer that replaces createOutput replaces or
  // clears these too.
  OutputCreator createNewOutput = CreateNewOutputFile;
  OutputRemover removeOutput = RemoveOutputFile;
  WriterOptions options;
  std::vector<std::uint8_t> chunk;
  ChunkBlockPool blocks;
  TWriteAhead ahead;      // after the pool of blocks: its threads give blocks back
  TOrderedWorker output;  // after both: its tasks give their blocks back, and ask ahead, until they go
};

// The progress line's start: "Unpacking ", the path, and spaces up to column 50 (one at least).
std::string ProgressLineStart(const std::string& path);

// outputFolder followed by the id as eight upper-case hexadecimal digits and ".wav".
std::string SampleWavPath(const std::string& outputFolder, std::uint32_t id);

// The header for a file of fileSize bytes (the sizes in it are capped at what 32 bits hold).
std::array<std::uint8_t, kWavHeaderBytes> MakeWavHeader(const WavSample& sample, std::uint64_t fileSize);

// Writes sample's file in outputFolder from the coded data that archive delivers from where it stands, and
// leaves archive right after that data. Prints "Unpacking <path>" padded to 50 columns (or followed by one
// space) while it works, then "Ok", or "Unknown data format" for a codec other than IMA ADPCM: such a sample
// gets a header-only file, and its data is read past without being decoded. Data that the archive cannot
// deliver decodes as zero bytes. Raises EFCreateError when the file cannot be created and EWriteError when a
// write comes back short; the line then stays without its result.
void WriteSampleWav(const WavSample& sample, const std::string& outputFolder, TStream& archive, WavBuffers& buffers,
                    TConsole& console);

// WriteSampleWav, save that the console lines and the file may still be in the making when it returns: it
// reads (and may decode) the sample's data and leaves the rest to buffers.output, whose Wait finishes it and
// raises the first error in the order that WriteSampleWav would have met it. The console is not touched
// meanwhile by anyone else. Once a call's effects have failed, the next call raises that error at once; an
// error of the archive's reads is raised by the call that meets it, after the effects before it.
void QueueSampleWav(const WavSample& sample, const std::string& outputFolder, TStream& archive, WavBuffers& buffers,
                    TConsole& console);

// Reads past the data of a sample that the run leaves out, printing and writing nothing. An error of the
// archive's reads is raised after the effects of the samples before it.
void SkipSampleWav(const WavSample& sample, TStream& archive, WavBuffers& buffers);

}  // namespace tarnwell
