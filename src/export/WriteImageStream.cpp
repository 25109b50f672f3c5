/*
 * Feeds image rows through a stream chain, optionally compressing them on the way. WriteImageRows
 * pushes run-length rows into a stream between Begin and End; the codec stream encodes each row
 * and passes output to its target only in End. It never clears its codec, so one instance serves a
 * single Begin and End.
 */
#include "export/WriteImageStream.h"

#include "export/CodecBuffers.h"
#include "platform/veltobj/Exception.h"

namespace Image {

CWriteStreamWithSimpleCodec::CWriteStreamWithSimpleCodec(VObj::CPtr<CWriteImageStream> target,
                                                         VObj::CPtr<ISimpleCodecCreator> creator)
    : m_target(std::move(target)), m_creator(std::move(creator)) {
    VOBJ_VERIFY(m_target != nullptr);
}

void CWriteStreamWithSimpleCodec::Begin() {
    m_target->Begin();
    VOBJ_VERIFY(m_codec == nullptr);
    m_codec = m_creator->CreateCodec();
}

void CWriteStreamWithSimpleCodec::Write(const void* data, std::ptrdiff_t size) {
    VOBJ_VERIFY(size > 0 && size <= INT32_MAX);
    VObj::CPtr<CCodecBufferOnHeap> row =
        VObj::MakeObject<CCodecBufferOnHeap>(data, static_cast<int32_t>(size));
    row->SetDataSize(static_cast<int32_t>(size));
    m_codec->Encode(*row);
}

void CWriteStreamWithSimpleCodec::End() {
    VOBJ_VERIFY(m_codec != nullptr);
    m_codec->Finish();
    VObj::CPtr<CCodecBufferOnHeap> piece = VObj::MakeObject<CCodecBufferOnHeap>(OutputPieceSize);
    // Output returns false while more pieces follow and true with the last one, which may be
    // empty, so that piece is written after the loop only if it holds data.
    while (!m_codec->Output(*piece)) {
        m_target->Write(piece->GetBuffer(), piece->GetDataSize());
        piece->SetDataSize(0);
    }
    if (piece->GetDataSize() > 0)
        m_target->Write(piece->GetBuffer(), piece->GetDataSize());
    m_target->End();
}

void WriteImageRows(IImage& image, CWriteImageStream& stream, bool bottomUp) {
    const CImageInfo info = image.GetInfo();
    VOBJ_VERIFY(image.GetColorType() == ctBlackWhite && info.Width >= 1 && info.Height >= 1);
    IRLEImageReader* reader = VObj::CheckedCast<IRLEImageReader>(&image);
    stream.Begin();
    for (int32_t i = 0; i < info.Height; ++i) {
        const int32_t row = bottomUp ? info.Height - 1 - i : i;
        const int32_t* runs = reader->GetRow(row);
        std::ptrdiff_t count = 0;
        while (runs[count] != RleRowEnd)
            ++count;
        // The end marker is written too: three runs plus RleRowEnd make 4 * (3 + 1) = 16 bytes.
        stream.Write(runs, 4 * (count + 1));
        reader->ReleaseRow(row);
    }
    stream.End();
}

} // namespace Image
