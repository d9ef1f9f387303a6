/*
 * The POSIX system calls behind TFileStream: open, read, write, ftruncate, lseek and unlink on a
 * file descriptor. Read and Write move FPosition by exactly the bytes transferred, so the shared
 * Seek can answer from it.
 */
#include "platform/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "streams/errors.h"
#include "platform/system_error.h"

namespace tarnwell {
namespace {

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

// The error of a failed open or create, with the system's words for code.
template <typename Error>
[[noreturn]] void RaiseWithReason(const std::string& fileName, int code) {
  Error error(fileName);
  error.SetReason(SystemErrorText(code));
  throw error;
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, std::uint16_t mode) : FFileName(fileName) {
  if (mode == fmCreate || mode == fmCreateNew) {
    // With fmCreate an existing file is truncated. With fmCreateNew, O_EXCL fails when the name
    // exists, a dangling link included. The mode 0666 is reduced by the umask.
    FHandle = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | (mode == fmCreate ? O_TRUNC : O_EXCL), 0666);
    if (FHandle < 0) RaiseWithReason<EFCreateError>(fileName, errno);
    return;
  }
  // Only the low two bits choose access; sharing bits such as fmShareDenyNone have no effect here.
  const int access = (mode & 0x3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
  FHandle = ::open(fileName.c_str(), access | O_CLOEXEC);
  if (FHandle < 0) RaiseWithReason<EFOpenError>(fileName, errno);
  struct stat info {};
  // Opening a folder read-only succeeds, so fstat rejects it. The descriptor is closed before
  // throwing because the destructor will not run.
  if (::fstat(Descriptor(FHandle), &info) != 0 || S_ISDIR(info.st_mode)) {
    const int code = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(Descriptor(FHandle));
    FHandle = -1;
    RaiseWithReason<EFOpenError>(fileName, code);
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(Descriptor(FHandle));
}

void TFileStream::SetSize(std::int64_t newSize) {
  // ftruncate leaves the file position, and so FPosition, unchanged.
  if (::ftruncate(Descriptor(FHandle), static_cast<off_t>(newSize)) != 0) throw EWriteError(FFileName);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    // Short reads continue and EINTR retries. A 0 (end of file) or an error stops the loop, and
    // the count so far is returned.
    const ssize_t got = ::read(Descriptor(FHandle), out + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) FSystemError = errno;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  FPosition += static_cast<std::int64_t>(done);
  return done;
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
  const auto* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(Descriptor(FHandle), in + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) FSystemError = errno;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  FPosition += static_cast<std::int64_t>(done);
  return done;
}

std::int64_t TFileStream::SystemSeek(std::int64_t offset, std::uint16_t origin) {
  const int whence = origin == soFromCurrent ? SEEK_CUR : origin == soFromEnd ? SEEK_END : SEEK_SET;
  // lseek returns -1 when refused, which Seek takes as no move.
  return ::lseek(Descriptor(FHandle), static_cast<off_t>(offset), whence);
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace tarnwell
