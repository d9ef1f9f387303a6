// The writer: one sample out as a RIFF/WAVE file of 16-bit PCM (audio/wav_format.h), into the place that the
// program gives it, telling the program's listener as each sample starts and ends (audio/output_place.h).
//
// Its effects are scheduled so that reading, decoding and writing overlap while what the place receives and
// the listener hears stays exactly that of a writer that does everything within its calls. The effects of
// every sample (its start heard of, its file, its end heard of) are carried out in order by one worker thread
// (TOrderedWorker). Besides, a sample whose whole file is a single write (a header-only file, or a sample of one
// chunk) may be made ahead of its turn by a thread of a pool, under a name that nothing had yet; the worker then
// only tells the listener in its turn (audio/write_ahead.h). Nothing of this shows:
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
#include "audio/output_place.h"
#include "streams/stream.h"
#include "threads/ordered_worker.h"

namespace tarnwell {

// The buffers of the steps that may wait for the worker, in bytes: the worker's queue weighs each step by the
// buffer it holds. With the step being filled and the one being written, this bounds the writer's memory at
// about kQueuedBytes plus two chunks. Small samples take little room each, so that many of them can wait and
// the threads hand over work seldom.
inline constexpr std::size_t kQueuedBytes = 3 << 20;

// How many threads make files ahead of their turn by default: one fewer than the processor has cores (at least
// one), at most 4.
std::size_t DefaultAheadThreads();

// What the writer keeps for the whole run: the place its files go and the listener that hears of them, a chunk
// buffer for data that is read past, the blocks of chunks on their way, the worker that carries out the
// writer's effects in order while the next samples are read, and the threads that make files ahead of their
// turn. With writeBehind false everything happens within the calls.
struct WavWriter {
  // Which thread decodes a sample: the one that has less to do when the sample starts, or always the same one
  // (for kWriter: the worker, or the thread that makes the file ahead). Only the speed depends on it.
  enum class DecodeOn { kBalanced, kReader, kWriter };

  explicit WavWriter(TOutputPlace& place = FileOutput(), TSampleListener* listener = nullptr,
                     bool writeBehind = true, std::size_t aheadThreads = DefaultAheadThreads());
  TOutputPlace& place;
  TSampleListener* listener;
  DecodeOn decodeOn = DecodeOn::kBalanced;
  // Whether each decoded sample's sound is summed up for the listener (SampleEnd::summary).
  bool summarize = false;
  std::vector<std::uint8_t> chunk;
  ChunkBlockPool blocks;
  TWriteAhead ahead;      // after the pool of blocks: its threads give blocks back
  TOrderedWorker output;  // after both: its tasks give their blocks back, and ask ahead, until they go
};

// Writes sample's file under path from the coded data that archive delivers from where it stands, and leaves
// archive right after that data. A sample of a codec other than IMA ADPCM gets a header-only file, and its data
// is read past without being decoded. Data that the archive cannot deliver decodes as zero bytes. The listener
// hears of the sample under key. Raises EFCreateError when the file cannot be created and EWriteError when a
// write comes back short; the sample is then not heard of as ended.
void WriteSampleWav(const WavSample& sample, const std::string& path, std::size_t key, TStream& archive,
                    WavWriter& writer);

// WriteSampleWav, save that the file and what the listener hears may still be in the making when it returns:
// it reads (and may decode) the sample's data and leaves the rest to writer.output, whose Wait finishes it and
// raises the first error in the order that WriteSampleWav would have met it. Once a call's effects have failed,
// the next call raises that error at once; an error of the archive's reads is raised by the call that meets it,
// after the effects before it.
void QueueSampleWav(const WavSample& sample, const std::string& path, std::size_t key, TStream& archive,
                    WavWriter& writer);

// Reads past the data of a sample that the run leaves out, writing nothing and telling nobody. An error of the
// archive's reads is raised after the effects of the samples before it.
void SkipSampleWav(const WavSample& sample, TStream& archive, WavWriter& writer);

}  // namespace tarnwell
