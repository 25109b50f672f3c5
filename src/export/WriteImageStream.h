#pragma once

#include "platform/pixmere/CodecInterfaces.h"
#include "platform/pixmere/ImageInterfaces.h"

#include <cstddef>

// Streams that take an image row by row, and the station's stream that
// pushes rows through a simple codec (the CCITT encoder for PDF pictures).
// One thread at a time; failures of the codec and of the target pass on.
namespace Image {

// A write stream: Begin, any number of Write, End.
class CWriteImageStream : public virtual VObj::IObject {
public:
    virtual void Write(const void* data, std::ptrdiff_t size) = 0;
    virtual void Begin() = 0;
    virtual void End() = 0;
};

// Encodes what it is given with a codec from the creator and writes the
// encoded bytes to the target at End, in pieces of at most 102400 bytes.
// A null target is an internal error; so are Begin twice, Write with a
// size below 1 and Write or End without Begin.
class CWriteStreamWithSimpleCodec : public CWriteImageStream {
public:
    static constexpr int32_t OutputPieceSize = 102400;

    CWriteStreamWithSimpleCodec(VObj::CPtr<CWriteImageStream> target,
                                VObj::CPtr<ISimpleCodecCreator> creator);

    void Write(const void* data, std::ptrdiff_t size) override;
    void Begin() override;
    void End() override;

private:
    VObj::CPtr<CWriteImageStream> m_target;
    VObj::CPtr<ISimpleCodecCreator> m_creator;
    VObj::CPtr<ICodec> m_codec;
};

// Writes every row of a black-and-white image of at least 1 x 1 pixels
// (others are an internal error, raised before anything is written) as
// run-length rows closed by RleRowEnd: Begin, one Write per row (first to
// last, or last to first when bottomUp), End.
void WriteImageRows(IImage& image, CWriteImageStream& stream, bool bottomUp);

} // namespace Image
