#pragma once

#include "foundation/Array.h"
#include "foundation/EnumItem.h"
#include "platform/veltobj/UnicodeString.h"
#include "platform/xml/Element.h"

// How the value of a registration parameter is entered.
enum TRegParamType {
    rptText = 0,         // free text
    rptDropdownList = 1, // one of the possible values
};

// "Text", "DropdownList".
extern const VObj::CEnumItem RegParamTypeNames[];

// A named value attached to a batch or a document (a customer number, a
// department) that travels with the export. A batch type holds the
// definitions, batches and documents their own copies with the values
// filled in, the export options name and value pairs. Plain value type.
class CRegistrationParam {
public:
    VObj::CUnicodeString Name;
    TRegParamType Type = rptText;
    VObj::CUnicodeString Value;
    VObj::CArray<VObj::CUnicodeString> PossibleValues; // choices of a DropdownList, in order
    VObj::CUnicodeString Comment;
    bool IsRequired = false;
    bool IsReadOnly = false;

    // Everything but the comment, texts compared exactly.
    bool operator==(const CRegistrationParam& other) const;

    // One "RegParam" element. The full form (valuesOnly false) holds the
    // definition: attributes "Type", "IsRequired", "IsReadOnly", children
    // "Name", "Value", "Comment" and "PossibleValuesList"; the short form
    // holds "Name" and "Value" only. Values that are absent keep their
    // current value; a value that does not convert raises
    // ERR_XML_UNCONVERTABLE_VALUE with the members before it read.
    void Serialize(Xml::CElement element, bool loading, bool valuesOnly);
};

// The parameters of a batch, a document or a destination, in the order the
// operator sees them. Names are not forced to be unique.
class CRegistrationParams : public VObj::CArray<CRegistrationParam> {
public:
    bool operator==(const CRegistrationParams& other) const;

    // A parameter with exactly that name exists.
    bool Contains(const VObj::CUnicodeString& name) const;
    // At least one parameter is not read-only.
    bool HasEditableParams() const;
    // No parameter is required, editable and without a value.
    bool AreRequiredValuesSet() const;

    // The child element "DocumentRegistrationParameters" (documentList) or
    // "RegistrationParameters" of the parent with one "RegParam" per
    // parameter; an empty list writes nothing. Loading empties the list
    // first and reads the "RegParam" children in document order; without
    // the element the list stays empty. A failure leaves the parameters
    // read before it.
    void Serialize(Xml::CElement parent, bool loading, bool valuesOnly, bool documentList);
};
