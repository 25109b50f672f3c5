/*
 * Starts OpenSSL and empties its error queue, whether or not the start succeeded.
 */
#include "platform/net/NetLibrary.h"

#include "platform/net/OpenSslError.h"

#include <openssl/ssl.h>

namespace Net {

bool StartupNetLibrary() {
    bool started = OPENSSL_init_ssl(0, nullptr) == 1;
    ClearOpenSslErrors();
    return started;
}

} // namespace Net
