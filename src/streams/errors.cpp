/*
 * Builds the kind name and message of each error class: file errors append the file name after
 * fixed text, read and write errors add an optional detail in parentheses, and the others pass
 * their text unchanged.
 */
#include "streams/errors.h"

#include <utility>

namespace tarnwell {
namespace {

// An empty detail leaves the message bare; the detail "header" yields "Stream read error
// (header)".
std::string WithDetail(const char* message, const std::string& detail) {
  return detail.empty() ? std::string(message) : std::string(message) + " (" + detail + ")";
}

}  // namespace

Exception::Exception(std::string kind, std::string message)
    : kind_(std::move(kind)), message_(std::move(message)) {}

EFOpenError::EFOpenError(const std::string& fileName)
    : EStreamError("EFOpenError", "Cannot open file " + fileName) {}

EFCreateError::EFCreateError(const std::string& fileName)
    : EStreamError("EFCreateError", "Cannot create file " + fileName) {}

// Delegates with an empty detail, giving the bare message.
EReadError::EReadError() : EReadError(std::string()) {}
EReadError::EReadError(const std::string& detail)
    : EStreamError("EReadError", WithDetail("Stream read error", detail)) {}

EWriteError::EWriteError() : EWriteError(std::string()) {}
EWriteError::EWriteError(const std::string& detail)
    : EStreamError("EWriteError", WithDetail("Stream write error", detail)) {}

EDecompressionError::EDecompressionError(const std::string& message)
    : EStreamError("EDecompressionError", message) {}

EOutOfMemory::EOutOfMemory() : Exception("EOutOfMemory", "Out of memory") {}

}  // namespace tarnwell
