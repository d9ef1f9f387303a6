/*
 * Gives the system's message text for an error code.
 */
#include "platform/system_error.h"

#include <system_error>

namespace tarnwell {

std::string SystemErrorText(int code) { return std::system_category().message(code); }

}  // namespace tarnwell
