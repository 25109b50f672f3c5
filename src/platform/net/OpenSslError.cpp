/*
 * Reads and empties OpenSSL's error queue for the calling thread; an error without a reason text
 * is given by its number.
 */
#include "platform/net/OpenSslError.h"

#include <openssl/err.h>

namespace Net {

std::string TakeOpenSslError() {
    unsigned long code = ERR_get_error();
    std::string text;
    if (code != 0) {
        const char* reason = ERR_reason_error_string(code);
        text = reason ? reason : "error " + std::to_string(code);
    }
    ERR_clear_error();
    return text;
}

void ClearOpenSslErrors() {
    ERR_clear_error();
}

} // namespace Net
