// The UTF-8 / UTF-16 conversions in the wchar_t strings of the Windows API (wchar_t is 16 bits there).
#pragma once

#include <string>
#include <string_view>

#include "platform/wide_text.h"

namespace tarnwell {

inline std::wstring Wide(std::string_view text) {
  const std::u16string wide = Utf8ToUtf16(text);
  return std::wstring(wide.begin(), wide.end());
}

inline std::string Narrow(std::wstring_view text) {
  return Utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

}  // namespace tarnwell
