#pragma once

#include "platform/net/Ntlm.h"
#include "platform/veltobj/UnicodeString.h"

namespace Net {

// The identity NTLM signs in with where Windows would use the current
// logon: the first line "DOMAIN:USER:PASSWORD" (UTF-8; lines starting
// with '#' and blank lines skipped; the domain may be empty) of a file
// that only its owner may read or write. False, with nothing taken, for a
// missing or unreadable file, a file open to others (checked before it is
// read) or one without such a line.
bool ReadNtlmUserFile(const VObj::CUnicodeString& path, Ntlm::CIdentity& identity);

} // namespace Net
