#pragma once

#include "platform/pixmere/CodecInterfaces.h"

#include <memory>

// Byte blocks that carry data into and out of the imaging layer's codecs.
namespace Image {

// A block on the heap that the buffer owns: either of a capacity (filled
// size 0) or a copy of given bytes (filled size 0 until set). A capacity or
// size below 1, or missing bytes, is an internal error.
class CCodecBufferOnHeap : public ICodecBuffer {
public:
    explicit CCodecBufferOnHeap(int32_t capacity);
    CCodecBufferOnHeap(const void* data, int32_t size);

    int32_t GetBufferSize() const override { return m_capacity; }
    int32_t GetDataSize() const override { return m_size; }
    void SetDataSize(int32_t n) override;
    uint8_t* GetBuffer() override { return m_block.get(); }

private:
    int32_t m_capacity;
    int32_t m_size = 0;
    std::unique_ptr<uint8_t[]> m_block;
};

} // namespace Image

namespace ExportTools {

// A block of memory the caller owns and keeps alive while the buffer is
// used; null data or a capacity below 1 is an internal error.
class CCodecBufferInMemory : public Image::ICodecBuffer {
public:
    CCodecBufferInMemory(void* data, int32_t capacity);

    int32_t GetBufferSize() const override { return m_capacity; }
    int32_t GetDataSize() const override { return m_size; }
    void SetDataSize(int32_t n) override;
    uint8_t* GetBuffer() override { return m_data; }

private:
    uint8_t* m_data;
    int32_t m_capacity;
    int32_t m_size = 0;
};

// The export side's heap buffer is the same class.
using CCodecBufferOnHeap = Image::CCodecBufferOnHeap;

} // namespace ExportTools
