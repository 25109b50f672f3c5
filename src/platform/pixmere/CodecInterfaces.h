#pragma once

#include "platform/veltobj/Object.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstdint>

// Streaming codecs: the CCITT Group 4 encoder and the zlib compressor.
// Bytes move through ICodecBuffer objects that the caller owns.
namespace Image {

// A block of bytes with a capacity and a filled size.
class ICodecBuffer : public virtual VObj::IObject {
public:
    virtual int32_t GetBufferSize() const = 0;
    virtual int32_t GetDataSize() const = 0;
    // n outside 0..GetBufferSize() is an internal error.
    virtual void SetDataSize(int32_t n) = 0;
    virtual uint8_t* GetBuffer() = 0;
};

// An encoder. Call order: Encode any number of times, Finish once, then
// Output until it answers true. Calls out of this order are internal errors.
class ICodec : public virtual VObj::IObject {
public:
    // Takes all filled bytes of the input (the buffer is left as it is).
    virtual void Encode(ICodecBuffer& input) = 0;
    virtual void Finish() = 0;
    // Appends encoded bytes behind the output's filled part, as many as fit;
    // answers true when nothing is left to give.
    virtual bool Output(ICodecBuffer& output) = 0;
};

// Notifications of an encoder; texts come from the catalogue.
class IProcessingCallback : public virtual VObj::IObject {
public:
    virtual void OnProgress(const VObj::CUnicodeString& text) = 0;
    virtual void OnWarning(const VObj::CUnicodeString& text) = 0;
};

// Coding schemes of ICcittParams.
enum TCcittScheme : int32_t {
    csGroup3OneD = 0,
    csGroup3TwoD = 1,
    csGroup4 = 2, // the only scheme the encoder writes
};

// "Image.CcittParams": what the encoder writes.
class ICcittParams : public virtual VObj::IObject {
public:
    virtual void SetScheme(int32_t scheme) = 0;
    virtual int32_t GetScheme() const = 0;
    // (end of block written, rows byte-aligned): (1, 0) is what PDF's
    // CCITTFaxDecode with /K -1 /EndOfBlock true /EncodedByteAlign false
    // reads.
    virtual void SetOptions(int32_t endOfBlock, int32_t byteAlign) = 0;
    virtual int32_t GetEndOfBlock() const = 0;
    virtual int32_t GetByteAlign() const = 0;
    virtual void SetColumns(int32_t columns) = 0;
    virtual int32_t GetColumns() const = 0;
    virtual void SetRows(int32_t rows) = 0;
    virtual int32_t GetRows() const = 0;
};

// "Image.CcittServices". The encoder takes one row per Encode: the row's
// runs as 32-bit integers (RleRowEnd closes them, ImageTypes.h), black
// runs coded black. Scheme other than Group 4, or columns or rows below 1,
// raise ERR_IMAGE_BAD_PARAM_CALL; rows beyond the declared count too. Rows
// missing at Finish are coded white, with a warning to the callback.
class ICcittServices : public virtual VObj::IObject {
public:
    virtual VObj::CPtr<ICodec> CreateEncoder(const ICcittParams& params,
                                             const VObj::CPtr<IProcessingCallback>& callback) = 0;
};

// "Image.ZipServices": a compressor producing zlib data (RFC 1950).
class IZipServices : public virtual VObj::IObject {
public:
    // level 0..9, or -1 for zlib's default.
    virtual VObj::CPtr<ICodec> CreateCompressor(int32_t level = -1) = 0;
};

// Makes a fresh codec for each image (the station's stream classes call it).
class ISimpleCodecCreator : public virtual VObj::IObject {
public:
    virtual VObj::CPtr<ICodec> CreateCodec() = 0;
};

} // namespace Image
