#pragma once

#include "platform/veltobj/Object.h"

#include <cstdint>

namespace VObj {

// A reference-counted byte string that the run-time libraries create by
// the name "Properties.BinaryProperty" and store in binary archives.
class IBinaryProperty : public virtual IObject {
public:
    virtual int GetSize() const = 0;
    // The first byte, null when the size is 0.
    virtual const uint8_t* GetData() const = 0;
    // Replaces the contents with size bytes from source.
    virtual void SetData(const void* source, int size) = 0;
};

} // namespace VObj
