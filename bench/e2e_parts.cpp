// The parts of tarnwell's work that bench/e2e.sh times on their own, to build the bound that two cores allow:
//
//   e2e_parts write LIST THREADS     the floor: writes the files named in LIST (lines "SIZE PATH", in tarnwell's
//                                    order) from memory, on THREADS threads, each file created, written in one
//                                    piece and closed as tarnwell does it; the folders are made first
//   e2e_parts samples LIST           prints the 16-bit samples in the files of LIST that have one channel and
//                                    those that have two (from their headers), for the time decoding takes
//   e2e_parts read ARCHIVE           reads a plain archive whole in 32 KB reads, through the buffered stream
//   e2e_parts inflate ARCHIVE        inflates a compressed archive's content whole in 32 KB reads
//
// Every part goes through the library's own streams, so it costs what the same step costs inside tarnwell.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "archive/compressed_archive.h"
#include "audio/wav_writer.h"
#include "platform/folders.h"
#include "streams/buffered_stream.h"
#include "compression/decompression_stream.h"
#include "streams/errors.h"
#include "platform/file_stream.h"

namespace {

using namespace tarnwell;

constexpr std::size_t kReadBytes = 32768;

struct OutputFile {
  std::size_t size = 0;
  std::string path;
};

std::vector<OutputFile> ReadList(const std::string& listPath) {
  std::ifstream list(listPath);
  std::vector<OutputFile> files;
  for (OutputFile file; list >> file.size && std::getline(list >> std::ws, file.path);) files.push_back(file);
  return files;
}

int Write(const std::string& listPath, int threads) {
  const std::vector<OutputFile> files = ReadList(listPath);
  std::size_t largest = 0;
  for (const OutputFile& file : files) largest = std::max(largest, file.size);
  std::set<std::string> folders;
  for (const OutputFile& file : files) {
    const std::size_t slash = file.path.rfind('/');
    if (slash != std::string::npos) folders.insert(file.path.substr(0, slash + 1));
  }
  for (const std::string& folder : folders) MakeFolders(folder);
  std::vector<std::uint8_t> bytes(largest);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i; (i = next++) < files.size();) {
      TFileStream out(files[i].path, fmCreate);
      out.WriteBuffer(bytes.data(), files[i].size);
    }
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
  std::fprintf(stderr, "%zu files\n", files.size());
  return 0;
}

int Samples(const std::string& listPath) {
  std::uint64_t samples[2] = {0, 0};
  for (const OutputFile& file : ReadList(listPath)) {
    TFileStream wav(file.path, fmOpenRead);
    std::uint8_t header[24] = {};
    wav.Read(header, sizeof header);
    samples[header[22] == 2 ? 1 : 0] += (file.size - kWavHeaderBytes) / 2;
  }
  std::printf("%llu %llu\n", static_cast<unsigned long long>(samples[0]), static_cast<unsigned long long>(samples[1]));
  return 0;
}

std::uint64_t ReadAll(TStream& stream) {
  std::vector<std::uint8_t> chunk(kReadBytes);
  std::uint64_t total = 0;
  for (std::size_t got; (got = stream.Read(chunk.data(), chunk.size())) > 0;) total += got;
  return total;
}

int Read(const std::string& path) {
  TBufferedStream archive(std::make_unique<TFileStream>(path, fmOpenRead | fmShareDenyNone));
  std::fprintf(stderr, "%llu bytes read\n", static_cast<unsigned long long>(ReadAll(archive)));
  return 0;
}

int Inflate(const std::string& path) {
  TFileStream file(path, fmOpenRead);
  const std::int64_t size = file.Size();
  CompressedArchive archive = OpenCompressedArchive(path, size);
  std::fprintf(stderr, "%llu bytes inflated\n", static_cast<unsigned long long>(ReadAll(*archive.content)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 3 && args[0] == "write") return Write(args[1], std::stoi(args[2]));
    if (args.size() == 2 && args[0] == "samples") return Samples(args[1]);
    if (args.size() == 2 && args[0] == "read") return Read(args[1]);
    if (args.size() == 2 && args[0] == "inflate") return Inflate(args[1]);
  } catch (const Exception& error) {
    std::fprintf(stderr, "e2e_parts: %s: %s\n", error.Kind().c_str(), error.Message().c_str());
    return 1;
  }
  std::fprintf(stderr, "usage: e2e_parts write LIST THREADS | samples LIST | read ARCHIVE | inflate ARCHIVE\n");
  return 2;
}
