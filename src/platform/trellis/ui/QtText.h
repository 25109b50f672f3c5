#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <QString>

namespace Trellis {

// The station's strings and Qt's are both UTF-16: the conversions copy.
inline QString ToQString(const VObj::CUnicodeString& text) {
    return QString::fromUtf16(text.c_str(), text.Length());
}
inline VObj::CUnicodeString FromQString(const QString& text) {
    return VObj::CUnicodeString(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                    static_cast<size_t>(text.size())));
}

} // namespace Trellis
