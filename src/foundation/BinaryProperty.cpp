/*
 * Holds a byte string, carries it to and from an archive, and makes the class known to the object
 * factory by name. One Serialize serves both directions, chosen by IsStoring, so the order of
 * version, length and bytes must stay the same in both halves.
 */
#include "foundation/BinaryProperty.h"

#include "resources/messages/veltobj.h"

#include <algorithm>
#include <cstring>

void CBinaryProperty::SetData(const void* source, int size) {
    VOBJ_VERIFY(size >= 0 && (source != nullptr || size == 0));
    // Size 0 returns early because the source, and the emptied buffer, may then be null.
    if (size == 0) {
        m_data.SetSize(0);
        return;
    }
    m_data.SetSize(size);
    // The source may lie in this buffer: such a run is no longer than the contents, so SetSize has
    // not moved the buffer, and memmove allows the overlap.
    std::memmove(m_data.GetBuffer(), source, static_cast<size_t>(size));
}

void CBinaryProperty::Serialize(VObj::CArchive& archive) {
    int32_t version = 1;
    if (archive.IsStoring()) {
        archive.SerializeVersion(version);
        archive << static_cast<int32_t>(m_data.GetCount());
        if (!m_data.IsEmpty())
            archive.WriteBytes(m_data.GetBuffer(), static_cast<size_t>(m_data.GetCount()));
        return;
    }
    archive.SerializeVersion(version);
    m_data.SetSize(0);
    int32_t length = 0;
    archive >> length;
    if (length < 0)
        archive.RaiseBadArchive();
    // Read in pieces, so a damaged length cannot ask for more memory than
    // the archive holds: reading past its end raises ERR_BAD_ARCHIVE.
    constexpr int pieceSize = 64 * 1024;
    try {
        for (int done = 0; done < length;) {
            // A length of 150000 is read as pieces of 65536, 65536 and 18928 bytes.
            int piece = std::min(pieceSize, length - done);
            m_data.SetSize(done + piece);
            archive.ReadBytes(m_data.GetBuffer() + done, static_cast<size_t>(piece));
            done += piece;
        }
    } catch (...) {
        // Bytes of the pieces already read are dropped, so a failed read leaves no partial
        // contents.
        m_data.SetSize(0);
        throw;
    }
}

VObj::CPtr<VObj::IObject> CBinaryProperty::Create() {
    return VObj::MakeObject<CBinaryProperty>();
}

bool RegisterBinaryPropertyClass() {
    if (VObj::IsRegisteredClassName(CBinaryProperty::ClassName))
        return false;
    VObj::RegisterCreateObjectFunction(&CBinaryProperty::Create, CBinaryProperty::ClassName);
    return true;
}

void UnregisterBinaryPropertyClass() {
    VObj::UnregisterCreateObjectFunction(CBinaryProperty::ClassName);
}
