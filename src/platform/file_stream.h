// TFileStream: a stream over one open file. The file is closed when the stream is destroyed.
//
// The stream keeps the file's position itself, so that asking for it, or seeking to where the file already
// stands, costs no system call: the decompressing stream and the windowed stream ask before every refill.
#pragma once

#include <cstdint>
#include <string>

#include "streams/stream.h"

namespace tarnwell {

// Open modes. fmOpenRead | fmShareDenyNone (0x40) opens an existing file for reading only while others may
// read and write it; fmCreate (0xFFFF) creates the file for reading and writing, replacing an existing one.
// fmCreateNew creates it only when nothing has its name yet (not even a link), so that the file is known to be
// the stream's own.
inline constexpr std::uint16_t fmOpenRead = 0x0000;
inline constexpr std::uint16_t fmOpenReadWrite = 0x0002;
inline constexpr std::uint16_t fmShareDenyNone = 0x0040;
inline constexpr std::uint16_t fmCreate = 0xFFFF;
inline constexpr std::uint16_t fmCreateNew = 0xFFFE;

class TFileStream : public TStream {
 public:
  // Raises EFOpenError (opening) or EFCreateError (fmCreate, fmCreateNew) naming fileName, with the system's
  // reason, when it fails. A folder is not a file and cannot be opened.
  TFileStream(const std::string& fileName, std::uint16_t mode);
  ~TFileStream() override;

  void SetSize(std::int64_t newSize) override;
  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, std::uint16_t origin) override;
  std::string FailureReason() const override;

  const std::string& FileName() const { return FFileName; }

 private:
  // Moves the system's file position (origin as for Seek) and returns the new one; -1 when the system refuses.
  std::int64_t SystemSeek(std::int64_t offset, std::uint16_t origin);

  std::string FFileName;
  std::intptr_t FHandle = -1;  // the system's handle: a file descriptor, or a Windows HANDLE
  std::int64_t FPosition = 0;  // where the file stands: every read, write and seek goes through this stream
  int FSystemError = 0;        // the error code of the last read or write that failed
};

// Windows: the attributes to create a file with (fmCreate) in place of an existing file whose attributes are
// existing, once creating it as a normal file was refused. The system refuses to replace a hidden or system file
// with one that lacks those attributes; replaced with them it goes as on Linux, where a file keeps its mode when it
// is written anew. 0 when no attributes can help: the file is read-only (refused as on Linux, where a file without
// write permission cannot be opened for writing), is a folder, or is neither hidden nor system.
std::uint32_t ReplacementAttributes(std::uint32_t existing);

// Removes the file at path; false when it could not be removed.
bool RemoveFile(const std::string& path);

}  // namespace tarnwell
