// The characters above U+00FF that the Windows character-type service marks as
// space (GetStringTypeW, C1_SPACE), for the platforms that have no such service
// and must answer as Windows does.
#pragma once

namespace horalux::platform {

inline bool IsWindowsSpaceAboveLatin1(char16_t unit) {
    return unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 ||
           unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

}  // namespace horalux::platform
