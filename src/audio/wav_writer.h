// One sample out as a RIFF/WAVE file of 16-bit PCM (audio/wav_format.h), with its progress line on the console.
//
// How the writer's effects are scheduled, so that reading, decoding and writing overlap while the
// output stays exactly that of a writer that does everything in its calls.
//
// The effects of every sample (its line, its file) are carried out in order by one worker thread
// (TOrderedWorker). Besides, a sample whose whole file is a single write (a header-only file, or a sample of one
// chunk) may be made ahead of its turn by a thread of a pool, under a name that nothing had yet; the worker then
// only prints its line in its turn. Nothing of this shows:
// - a name that something already has, or that an earlier sample still in the making will write, is never
//   made ahead: such a sample is made in its turn, as without the pool;
// - a sample whose making ahead went wrong in any way (the create or the write failed) is undone (its file
//   removed) and made in its turn, where its error, if any, comes out in its place;
// - before a failure in its turn is let stand, every file made ahead for a later sample is removed, and the
//   step that failed is tried once more: files made ahead can never take room that the failing step needed,
//   and no file of a sample after the failure remains.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/wav_format.h"
#include "audio/write_ahead.h"
#include "audio/writer_options.h"
#include "platform/console.h"
#include "streams/stream.h"
#include "threads/ordered_worker.h"

namespace tarnwell {

// The buffers of the steps that may wait for the worker, in bytes: the worker's queue weighs each step by the
// buffer it holds. With the step being filled and the one being written, this bounds the writer's memory at
// about kQueuedBytes plus two chunks. Small samples take little room each, so that many of them can wait and
// the threads hand over work seldom.
inline constexpr std::size_t kQueuedBytes = 3 << 20;

// The column that the progress line pads the path to before its result.
inline constexpr std::size_t kProgressColumn = 50;

// Creates the output file of a sample under path, replacing one that exists, or raises EFCreateError. The
// program's writer makes a TFileStream (CreateOutputFile); tests and fuzzing may hand it a stream of their own.
std::unique_ptr<TStream> CreateOutputFile(const std::string& path);
// Creates the output file only when nothing has its name yet, else raises EFCreateError; and removes a file so
// made. The files that the writer makes ahead of their turn go through these (see audio/write_ahead.h).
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
