/*
 * Produces the bytes of the PDF's image and text streams. Picture data goes directly into an
 * archive, either encoded row by row or copied from a JPEG file, and the byte count is returned to
 * the caller. Text streams are compressed in memory and replaced in place.
 */
#include "export/PdfImageEncoding.h"

#include "export/CcittEncoderCreator.h"
#include "export/CodecBuffers.h"
#include "export/ImageColorConversion.h"
#include "export/PdfPagePicture.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/File.h"

#include <vector>

using VObj::CPtr;

namespace PDFExport {

namespace {

constexpr size_t JpegCopyPieceSize = 64 * 1024;

int64_t EncodeCcittGroup4(const CPDFAdjustedPicture& picture, VObj::CArchive& archive) {
    VOBJ_VERIFY(picture.ImageFile != nullptr);
    // The dimensions given to the encoder below are read from the converted image, the one whose
    // rows are written.
    CPtr<Image::IImage> image =
        ConvertImageToColorType(picture.ImageFile->GetImage(), Image::ctBlackWhite);
    const Image::CImageInfo info = image->GetInfo();
    auto params = VObj::CreateObject<Image::ICcittParams>(Image::CcittParamsName);
    params->SetScheme(Image::csGroup4);
    params->SetOptions(1, 0);
    params->SetRows(info.Height);
    params->SetColumns(info.Width);
    auto creator = VObj::MakeObject<Image::CCcittEncoderCreator>(
        params, VObj::MakeObject<CCcittProcessingCallback>(VObj::CUnicodeString()));
    auto target = VObj::MakeObject<CArchiveWriteStream>(archive);
    // Rows pass through the codec into the counting stream and on to the archive, so the count is
    // that of the encoded bytes.
    auto stream = VObj::MakeObject<Image::CWriteStreamWithSimpleCodec>(target, creator);
    Image::WriteImageRows(*image, *stream, false);
    return target->GetWrittenBytes();
}

int64_t CopyJpegFile(const CPDFAdjustedPicture& picture, VObj::CArchive& archive) {
    VOBJ_VERIFY(picture.IsOpen());
    // The JPEG file holds one component for grey and three for colour,
    // which the colour space written for it must match.
    const Image::TColorType expected =
        picture.ColorKind == Image::ctGray ? Image::ctGray : Image::ctColor;
    // A grey file under a colour description, or the reverse, would be read with the wrong number
    // of components, so a mismatch ends the export.
    VOBJ_VERIFY(picture.SavedColorType == expected);
    VObj::CFile file(picture.GetFileName(), VObj::CFile::modeRead);
    std::vector<char> piece(JpegCopyPieceSize);
    int64_t written = 0;
    for (;;) {
        // A short read is not taken for the end; only a read of 0 bytes is.
        const size_t n = file.Read(piece.data(), piece.size());
        if (n == 0)
            break;
        archive.WriteBytes(piece.data(), n);
        written += static_cast<int64_t>(n);
    }
    return written;
}

} // namespace

CArchiveWriteStream::CArchiveWriteStream(VObj::CArchive& archive) : m_archive(archive) {
    VOBJ_VERIFY(m_archive.IsStoring());
}

void CArchiveWriteStream::Write(const void* data, std::ptrdiff_t size) {
    VOBJ_VERIFY(data != nullptr && size >= 0);
    m_archive.WriteBytes(data, static_cast<size_t>(size));
    m_written += size;
}

int64_t EncodePictureData(const CPDFAdjustedPicture& picture, VObj::CArchive& archive) {
    switch (picture.ColorKind) {
    case Image::ctBlackWhite:
        return EncodeCcittGroup4(picture, archive);
    case Image::ctGray:
    case Image::ctColor:
        return CopyJpegFile(picture, archive);
    default:
        return 0;
    }
}

bool CompressStreamBuffer(std::string& bytes, int mode) {
    if (mode == 0)
        return false;
    VOBJ_VERIFY(mode == 2);
    if (bytes.empty())
        return false;
    // Keeps the fourfold output buffer size below within 32 bits.
    VOBJ_VERIFY(bytes.size() <= INT32_MAX / 4);
    const int32_t length = static_cast<int32_t>(bytes.size());
    // The room the compressed bytes must fit into: zlib's worst case.
    const int64_t capacity = (int64_t(length) * 101 + 99) / 100 + 16;

    auto zip = VObj::CreateObject<Image::IZipServices>(Image::ZipServicesName);
    CPtr<Image::ICodec> codec = zip->CreateCompressor();
    ExportTools::CCodecBufferInMemory input(bytes.data(), length);
    input.SetDataSize(length);
    codec->Encode(input);
    codec->Finish();
    ExportTools::CCodecBufferOnHeap output(length * 4);
    VObj::CMemoryFile collected;
    for (;;) {
        // The codec may deliver its output in several pieces, and the last call can still carry
        // data, so the piece is stored before the flag is tested.
        const bool done = codec->Output(output);
        collected.Write(output.GetBuffer(), static_cast<size_t>(output.GetDataSize()));
        output.SetDataSize(0);
        if (done)
            break;
    }
    VOBJ_VERIFY(collected.GetLength() <= capacity);
    // The input buffer wraps the string's own memory, so the string is replaced only after the
    // codec has finished with it.
    bytes = collected.DetachData();
    return true;
}

} // namespace PDFExport
