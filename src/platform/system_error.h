// The system's own words for an error code of its calls ("Permission denied"): the reason that an error of
// ours carries beside its fixed message.
#pragma once

#include <string>

namespace tarnwell {

// The system's text for code, without a final full stop or line end.
std::string SystemErrorText(int code);

}  // namespace tarnwell
