#pragma once

#include "platform/veltobj/UnicodeString.h"
#include "platform/xml/StreamReader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace HollinderWebService {

// The parts of a SOAP fault.
struct CSoapFault {
    VObj::CUnicodeString Code;
    VObj::CUnicodeString String;
    VObj::CUnicodeString Actor;
    VObj::CUnicodeString Detail;
    // The code carries the envelope's own prefix and names VersionMismatch,
    // MustUnderstand, Client or Server.
    bool IsRecognised = false;
};

// Reads a SOAP 1.1 response over the XML layer's streaming reader: the
// envelope, its body, then the fields of the answer element by name.
// Elements the station does not know are skipped; fields may come in any
// order. A document that is no SOAP envelope, malformed XML or a value
// that does not parse raises VObj::CCheckException.
class CSoapReader {
public:
    explicit CSoapReader(std::string_view document);

    // Moves onto the first element inside the body and answers its local
    // name ("Fault" for a fault in the envelope namespace).
    VObj::CUnicodeString EnterBody();
    bool IsFault() const { return m_isFault; }
    // On the fault element: its parts.
    CSoapFault ReadFault();

    // On a start element: calls visit for each child element with its local
    // name; visit consumes the child with one of the readers below (or a
    // nested ForEachChild) and answers true, or answers false to have it
    // skipped.
    void ForEachChild(const std::function<bool(const VObj::CUnicodeString&)>& visit);
    // On a start element: whether it carries xsi:nil="1" (or "true").
    bool IsNil() const;
    // On a start element: reads past it.
    void Skip() { m_reader.SkipElement(); }

    // Readers of the current element's value; a nil element gives the
    // empty value.
    VObj::CUnicodeString ReadString();
    int32_t ReadInt();
    uint32_t ReadUnsigned();
    int64_t ReadLong();
    bool ReadBool();
    std::string ReadBytes();

private:
    template <typename T>
    T ReadNumber();
    [[noreturn]] void RaiseBadValue(const VObj::CUnicodeString& text) const;

    std::string_view m_document;
    Xml::CStreamReader m_reader;
    bool m_isFault = false;
};

// The prefix of the document element's name as written ("soap" for
// <soap:Envelope>, "" for none); the document must be well formed.
std::string FindRootPrefix(std::string_view document);

} // namespace HollinderWebService
