#pragma once

#include "platform/veltobj/File.h"
#include "platform/veltobj/Object.h"

#include <memory>

// The identity of a file the export reads or writes, wherever it lies.
class IGenericFileId : public virtual VObj::IObject {
public:
    // A new stream over the file, opened with VObj::CFile flags; raises
    // VObj::CFileException on failure.
    virtual std::unique_ptr<VObj::CBaseFile> Open(unsigned mode) = 0;
    // The file moved to the target path; answers the id of the target.
    virtual VObj::CPtr<IGenericFileId> MoveTo(const VObj::CUnicodeString& target) = 0;
    // The content copied over the other file.
    virtual void CopyTo(IGenericFileId& other) = 0;
    // File attributes: faReadOnly; other bits have no meaning here.
    virtual void SetAttributes(unsigned attributes) = 0;

    static constexpr unsigned faReadOnly = 0x1;
};
