#include "server/ServerAddress.h"

VObj::CUnicodeString ExtractServerAddress(const VObj::CUnicodeString& address) {
    for (const char16_t* scheme : {u"http://", u"https://"}) {
        VObj::CUnicodeString prefix(scheme);
        if (address.Length() <= prefix.Length() ||
            !address.Left(prefix.Length()).EqualsNoCase(prefix))
            continue;
        int end = address.FindOneOf(u"\\/", prefix.Length());
        if (end == prefix.Length())
            return VObj::CUnicodeString();
        return prefix + address.Mid(prefix.Length(), end < 0 ? -1 : end - prefix.Length());
    }
    return VObj::CUnicodeString();
}
