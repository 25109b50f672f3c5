/*
 * Two fixed-capacity blocks behind one codec interface, differing in who owns the memory; both
 * keep the filled size apart from the capacity.
 */
#include "export/CodecBuffers.h"

#include "platform/veltobj/Exception.h"

#include <cstring>

namespace Image {

CCodecBufferOnHeap::CCodecBufferOnHeap(int32_t capacity) : m_capacity(capacity) {
    // Checked before the cast below, which would turn a negative capacity into a huge size.
    VOBJ_VERIFY(capacity > 0);
    m_block = std::make_unique<uint8_t[]>(static_cast<size_t>(capacity));
}

CCodecBufferOnHeap::CCodecBufferOnHeap(const void* data, int32_t size) : m_capacity(size) {
    VOBJ_VERIFY(size > 0 && data != nullptr);
    // Left uninitialized because the copy fills every byte, unlike the zeroed block above.
    m_block = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(size));
    std::memcpy(m_block.get(), data, static_cast<size_t>(size));
}

void CCodecBufferOnHeap::SetDataSize(int32_t n) {
    VOBJ_VERIFY(n >= 0 && n <= m_capacity);
    m_size = n;
}

} // namespace Image

namespace ExportTools {

CCodecBufferInMemory::CCodecBufferInMemory(void* data, int32_t capacity)
    : m_data(static_cast<uint8_t*>(data)), m_capacity(capacity) {
    VOBJ_VERIFY(data != nullptr && capacity > 0);
}

void CCodecBufferInMemory::SetDataSize(int32_t n) {
    VOBJ_VERIFY(n >= 0 && n <= m_capacity);
    m_size = n;
}

} // namespace ExportTools
