/*
 * Draws a random UUID from libuuid and formats it as lower-case text.
 */
#include "platform/veltobj/Uuid.h"

#include <uuid/uuid.h>

namespace VObj {

CUnicodeString CreateUuidString() {
    uuid_t uuid;
    uuid_generate_random(uuid);
    // 36 characters plus the terminating null.
    char text[37];
    uuid_unparse_lower(uuid, text);
    return CUnicodeString::FromLatin1(text);
}

} // namespace VObj
