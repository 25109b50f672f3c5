#pragma once

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Message.h"

#include <cstdint>

namespace Internet {

// A failed FTP operation: the library's result code, the server's last
// reply code (0 when the server said nothing that counts) and the
// operator's text, which names the server without user or password and
// carries the server's reply when there is one.
class CInternetException : public VObj::CException {
public:
    // The text is the message's with its parameters.
    CInternetException(int32_t code, int32_t replyCode, VObj::CMessageId id,
                       const VObj::CUnicodeString& p1 = {}, const VObj::CUnicodeString& p2 = {},
                       const VObj::CUnicodeString& p3 = {});

    VObj::CMessageId GetMessageId() const { return m_id; }
    int32_t GetCode() const { return m_code; }
    int32_t GetReplyCode() const { return m_replyCode; }
    VObj::CUnicodeString GetErrorText() const override { return m_text; }

private:
    VObj::CMessageId m_id;
    int32_t m_code;
    int32_t m_replyCode;
    VObj::CUnicodeString m_text;
};

} // namespace Internet
