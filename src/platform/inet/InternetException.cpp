/*
 * Builds the message text once, at construction, so that GetErrorText returns a stored string and
 * needs neither the message id nor its parameters again.
 */
#include "platform/inet/InternetException.h"

namespace Internet {

CInternetException::CInternetException(int32_t code, int32_t replyCode, VObj::CMessageId id,
                                       const VObj::CUnicodeString& p1,
                                       const VObj::CUnicodeString& p2,
                                       const VObj::CUnicodeString& p3)
    : m_id(id), m_code(code), m_replyCode(replyCode), m_text(VObj::GetMessageText(id, p1, p2, p3)) {
}

} // namespace Internet
