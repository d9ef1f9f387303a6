#include "platform/file_stream.h"

#include <windows.h>

#include <algorithm>

#include "streams/errors.h"
#include "platform/folders_win32.h"
#include "platform/system_error.h"

namespace tarnwell {
namespace {

// ReadFile and WriteFile take a 32-bit count: larger requests go in pieces of this size.
constexpr std::size_t kPieceBytes = std::size_t{1} << 24;

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The sharing that an open mode allows others: fmShareDenyNone lets them read and write, any other mode only read.
DWORD ShareOf(std::uint16_t mode) {
  return (mode & 0xF0) == fmShareDenyNone ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
}

// The error of a failed open or create, with the system's words for its last error.
template <typename Error>
[[noreturn]] void RaiseWithReason(const std::string& fileName) {
  Error error(fileName);
  error.SetReason(SystemErrorText(static_cast<int>(::GetLastError())));
  throw error;
}

// Creates the file at path for reading and writing: CREATE_ALWAYS replaces a file that exists, CREATE_NEW only
// creates.
HANDLE CreateForWriting(const std::wstring& path, DWORD disposition, DWORD attributes) {
  return ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition, attributes, nullptr);
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, std::uint16_t mode) : FFileName(fileName) {
  const std::wstring path = SystemPath(fileName);
  // Files are always opened in binary form: the system never changes a byte on its way.
  if (mode == fmCreateNew) {
    const HANDLE handle = CreateForWriting(path, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE) RaiseWithReason<EFCreateError>(fileName);
    FHandle = reinterpret_cast<std::intptr_t>(handle);
    return;
  }
  if (mode == fmCreate) {
    HANDLE handle = CreateForWriting(path, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
      // A hidden or system file is replaced by one with the same attributes; any other refusal stands.
      const DWORD kept = ReplacementAttributes(::GetFileAttributesW(path.c_str()));
      if (kept != 0) {
        handle = CreateForWriting(path, CREATE_ALWAYS, kept);
      } else {
        ::SetLastError(ERROR_ACCESS_DENIED);
      }
    }
    if (handle == INVALID_HANDLE_VALUE) RaiseWithReason<EFCreateError>(fileName);
    FHandle = reinterpret_cast<std::intptr_t>(handle);
    return;
  }
  const DWORD access = (mode & 0x3) == fmOpenReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened.
  const HANDLE handle =
      ::CreateFileW(path.c_str(), access, ShareOf(mode), nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) RaiseWithReason<EFOpenError>(fileName);
  FHandle = reinterpret_cast<std::intptr_t>(handle);
}

TFileStream::~TFileStream() {
  if (Handle(FHandle) != INVALID_HANDLE_VALUE) ::CloseHandle(Handle(FHandle));
}

void TFileStream::SetSize(std::int64_t newSize) {
  LARGE_INTEGER to{}, back{};
  to.QuadPart = newSize;
  back.QuadPart = FPosition;
  const bool done = ::SetFilePointerEx(Handle(FHandle), to, nullptr, FILE_BEGIN) && ::SetEndOfFile(Handle(FHandle));
  ::SetFilePointerEx(Handle(FHandle), back, nullptr, FILE_BEGIN);
  if (!done) throw EWriteError(FFileName);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    DWORD got = 0;
    const auto piece = static_cast<DWORD>(std::min(count - done, kPieceBytes));
    if (!::ReadFile(Handle(FHandle), out + done, piece, &got, nullptr)) {
      FSystemError = static_cast<int>(::GetLastError());
      break;
    }
    if (got == 0) break;
    done += got;
  }
  FPosition += static_cast<std::int64_t>(done);
  return done;
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
  const auto* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    DWORD put = 0;
    const auto piece = static_cast<DWORD>(std::min(count - done, kPieceBytes));
    if (!::WriteFile(Handle(FHandle), in + done, piece, &put, nullptr)) {
      FSystemError = static_cast<int>(::GetLastError());
      break;
    }
    if (put == 0) break;
    done += put;
  }
  FPosition += static_cast<std::int64_t>(done);
  return done;
}

std::int64_t TFileStream::SystemSeek(std::int64_t offset, std::uint16_t origin) {
  const DWORD method = origin == soFromCurrent ? FILE_CURRENT : origin == soFromEnd ? FILE_END : FILE_BEGIN;
  LARGE_INTEGER distance{}, result{};
  distance.QuadPart = offset;
  return ::SetFilePointerEx(Handle(FHandle), distance, &result, method) ? result.QuadPart : -1;
}

bool RemoveFile(const std::string& path) { return ::DeleteFileW(SystemPath(path).c_str()) != 0; }

}  // namespace tarnwell
