#pragma once

#include "foundation/Array.h"
#include "platform/veltobj/Archive.h"
#include "platform/veltobj/BinaryProperty.h"

#include <string_view>

// The station's binary property: a byte string held in an array. Archive
// form: the class version (1), the length as a 32-bit signed number, then
// the bytes.
class CBinaryProperty : public VObj::IBinaryProperty {
public:
    static constexpr std::string_view ClassName = "Properties.BinaryProperty";

    int GetSize() const override { return m_data.GetCount(); }
    const uint8_t* GetData() const override { return m_data.GetBuffer(); }
    // A negative size, or no source for a non-zero size, is an internal
    // error; size 0 empties the property.
    void SetData(const void* source, int size) override;
    // Reading refuses a version of 0 or less (ERR_BAD_ARCHIVE_VERSION) and
    // a negative or overlong length (ERR_BAD_ARCHIVE); the contents are then
    // left empty.
    void Serialize(VObj::CArchive& archive) override;

    // The object factory's creation function for ClassName.
    static VObj::CPtr<VObj::IObject> Create();

private:
    VObj::CArray<uint8_t> m_data;
};

// Registers the creation function under ClassName unless a loaded library
// has registered that name already; answers whether it did, so that the
// caller removes only its own registration.
bool RegisterBinaryPropertyClass();
void UnregisterBinaryPropertyClass();
