/*
 * Keeps registration parameters in XML and answers questions about a list of them. The list
 * handles the wrapper element and leaves each child to the parameter's own Serialize, passing on
 * whether the full or the short form is wanted. The queries walk the list and stop at the first
 * parameter that settles the answer.
 */
#include "workspace/RegistrationParam.h"

#include "foundation/XmlSerialization.h"

#include <utility>

using VObj::CUnicodeString;

const VObj::CEnumItem RegParamTypeNames[] = {
    {rptText, u"Text"},
    {rptDropdownList, u"DropdownList"},
    {0, nullptr},
};

bool CRegistrationParam::operator==(const CRegistrationParam& other) const {
    return Name == other.Name && Type == other.Type && Value == other.Value &&
           IsRequired == other.IsRequired && IsReadOnly == other.IsReadOnly &&
           PossibleValues == other.PossibleValues;
}

void CRegistrationParam::Serialize(Xml::CElement element, bool loading, bool valuesOnly) {
    if (!valuesOnly)
        SerializeAttributeValue(element, loading, Type, u"Type", RegParamTypeNames);
    SerializeChildValue(element, loading, Name, u"Name");
    // Empty texts and false switches are left out when saving, but loading always tries them.
    if (loading || !Value.IsEmpty())
        SerializeChildValue(element, loading, Value, u"Value");
    if (valuesOnly)
        return;
    if (loading || !Comment.IsEmpty())
        SerializeChildValue(element, loading, Comment, u"Comment");
    if (loading || IsRequired)
        SerializeAttributeValue(element, loading, IsRequired, u"IsRequired");
    if (loading || IsReadOnly)
        SerializeAttributeValue(element, loading, IsReadOnly, u"IsReadOnly");
    if (loading) {
        // Emptied even when the list element is absent, unlike the other members, which then keep
        // their value.
        PossibleValues.RemoveAll();
        Xml::CElement list = FindChildElement(element, u"PossibleValuesList");
        if (list) {
            for (Xml::CElement value : list.ChildElements(u"PossibleValue"))
                PossibleValues.Add(ReadElementText(value));
        }
    } else if (!PossibleValues.IsEmpty()) {
        Xml::CElement list = CreateChildElement(element, u"PossibleValuesList");
        for (const CUnicodeString& value : PossibleValues)
            AppendTextElement(list, u"PossibleValue", value);
    }
}

bool CRegistrationParams::operator==(const CRegistrationParams& other) const {
    // Equal sizes keep other[i] in range below. Order counts: A, B differs from B, A.
    if (Size() != other.Size())
        return false;
    for (int i = 0; i < Size(); ++i) {
        if (!((*this)[i] == other[i]))
            return false;
    }
    return true;
}

bool CRegistrationParams::Contains(const CUnicodeString& name) const {
    for (const CRegistrationParam& param : *this) {
        if (param.Name == name)
            return true;
    }
    return false;
}

bool CRegistrationParams::HasEditableParams() const {
    for (const CRegistrationParam& param : *this) {
        if (!param.IsReadOnly)
            return true;
    }
    return false;
}

// A required parameter that is read-only does not count, even when empty. An empty list answers
// true.
bool CRegistrationParams::AreRequiredValuesSet() const {
    for (const CRegistrationParam& param : *this) {
        if (param.IsRequired && !param.IsReadOnly && param.Value.IsEmpty())
            return false;
    }
    return true;
}

void CRegistrationParams::Serialize(Xml::CElement parent, bool loading, bool valuesOnly,
                                    bool documentList) {
    const char16_t* name =
        documentList ? u"DocumentRegistrationParameters" : u"RegistrationParameters";
    if (!loading) {
        if (IsEmpty())
            return;
        Xml::CElement list = CreateChildElement(parent, name);
        for (CRegistrationParam& param : *this)
            param.Serialize(CreateChildElement(list, u"RegParam"), false, valuesOnly);
        return;
    }
    // Emptied before the lookup, so a parent without the element gives an empty list and not the
    // old one.
    RemoveAll();
    Xml::CElement list = FindChildElement(parent, name);
    if (!list)
        return;
    for (Xml::CElement element : list.ChildElements(u"RegParam")) {
        // A fresh parameter for each element keeps values of the previous one from leaking into
        // absent fields. It is added only after reading succeeds, so a half-read one never joins
        // the list.
        CRegistrationParam param;
        param.Serialize(element, true, valuesOnly);
        Add(std::move(param));
    }
}
