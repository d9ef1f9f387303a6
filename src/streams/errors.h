// The error family of the runtime layer. Every failure that the library raises is one of these classes; each
// carries the name of its kind and a fixed message, and the driver turns an uncaught one into the line
// "<kind>: <message>" and exit code 1.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace tarnwell {

class Exception : public std::exception {
 public:
  Exception(std::string kind, std::string message);
  const std::string& Kind() const { return kind_; }
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  // The system's own words for the failure ("Permission denied"), when it gave any; empty otherwise. It is not
  // part of the message.
  const std::string& Reason() const { return reason_; }
  void SetReason(std::string reason) { reason_ = std::move(reason); }

 private:
  std::string kind_;
  std::string message_;
  std::string reason_;
};

class EStreamError : public Exception {
 public:
  using Exception::Exception;
};

// "Cannot open file %s": a file that should be read could not be opened.
class EFOpenError : public EStreamError {
 public:
  explicit EFOpenError(const std::string& fileName);
};

// "Cannot create file %s": a file that should be written could not be created.
class EFCreateError : public EStreamError {
 public:
  explicit EFCreateError(const std::string& fileName);
};

// "Stream read error": a read that had to deliver a whole buffer came back short. The detail, when given, says
// what was cut short.
class EReadError : public EStreamError {
 public:
  EReadError();
  explicit EReadError(const std::string& detail);
};

// "Stream write error": a write was refused or came back short (disk full, file size limit).
class EWriteError : public EStreamError {
 public:
  EWriteError();
  explicit EWriteError(const std::string& detail);
};

// The decompressing stream's failures: "error" for damaged data, "Invalid stream operation" for a refused
// seek or a write.
class EDecompressionError : public EStreamError {
 public:
  explicit EDecompressionError(const std::string& message);
};

inline constexpr const char* kDecompressionFailed = "error";
inline constexpr const char* kInvalidStreamOperation = "Invalid stream operation";

// "Out of memory": an allocation that could not be satisfied.
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory();
};

}  // namespace tarnwell
