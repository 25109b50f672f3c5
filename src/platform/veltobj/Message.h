#pragma once

#include "platform/veltobj/UnicodeString.h"
#include "resources/MessageId.h"

namespace VObj {

using CMessageId = Resources::CMessageId;

// The text of a message in the current interface language with %1 to %3
// replaced. An identifier the catalogue lacks gives the identifier and its
// non-empty parameters, so a missing text never hides what happened.
CUnicodeString GetMessageText(CMessageId id, const CUnicodeString& p1 = {},
                              const CUnicodeString& p2 = {}, const CUnicodeString& p3 = {});

// A message object: created once from an identifier, texts looked up on use.
class CMessage {
public:
    constexpr CMessage(CMessageId id) : m_id(id) {}

    CMessageId Id() const { return m_id; }
    CUnicodeString UnicodeStr() const { return GetMessageText(m_id); }
    CUnicodeString SubstParam(const CUnicodeString& p1, const CUnicodeString& p2 = {},
                              const CUnicodeString& p3 = {}) const {
        return GetMessageText(m_id, p1, p2, p3);
    }

private:
    CMessageId m_id;
};

} // namespace VObj
