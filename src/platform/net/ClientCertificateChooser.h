#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <openssl/ssl.h>

namespace Net {

// Picks the client certificate for a server that asked for one: the first
// file of the folder, in name order, whose certificate carries the
// client-authentication usage and leads (itself or through the chain kept
// beside it) to one of the issuers the server accepts; an empty issuer list
// accepts any. The certificate, its key and its chain are set on the
// connection. Files that cannot be read are skipped. Internal to the
// network layer.
bool ChooseClientCertificate(SSL* ssl, const VObj::CUnicodeString& folder);

} // namespace Net
