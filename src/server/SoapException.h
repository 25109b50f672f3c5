#pragma once

#include "platform/veltobj/Exception.h"

namespace HollinderWebService {
class CHollinderWebServiceT;
}

// A failed capture-server call with the text the operator reads: the
// server's own error text (translated when it names a message of the
// catalogue), or a message naming the server, the HTTP status and the
// system error.
class CSoapException : public VObj::CException {
public:
    // Stores TranslateServerText (text).
    explicit CSoapException(const VObj::CUnicodeString& text);

    VObj::CUnicodeString GetErrorText() const override { return m_text; }

private:
    VObj::CUnicodeString m_text;
};

// Raises CSoapException for a failed call (succeeded false) of the web
// service client, whose endpoint is serverUrl: the detail of a recognised
// SOAP fault, else FormatServerErrorText of the client's error state. A
// failure always raises, whatever other exception is being handled, so a
// failed call can never pass for a success; clean-up code that must not
// raise catches it.
void ThrowSoapError(bool succeeded, const VObj::CUnicodeString& serverUrl,
                    const HollinderWebService::CHollinderWebServiceT& client);
