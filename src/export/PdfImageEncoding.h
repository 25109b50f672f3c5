#pragma once

#include "export/WriteImageStream.h"
#include "platform/pixmere/CodecInterfaces.h"
#include "platform/veltobj/Archive.h"

#include <cstdint>
#include <string>

// How the image-only PDF writer encodes picture data and compresses its
// text streams. One thread at a time; failures of the imaging layer and
// of the archive pass on.
namespace PDFExport {

class CPDFAdjustedPicture;

// A write stream into a storing archive (a loading one is an internal
// error), which it does not own; it counts the bytes it passes on.
class CArchiveWriteStream : public Image::CWriteImageStream {
public:
    explicit CArchiveWriteStream(VObj::CArchive& archive);

    // Null data or a negative size is an internal error.
    void Write(const void* data, std::ptrdiff_t size) override;
    void Begin() override {}
    void End() override {}

    int64_t GetWrittenBytes() const { return m_written; }

private:
    VObj::CArchive& m_archive;
    int64_t m_written = 0;
};

// The encoder's notifications go nowhere: the writer has no one to tell.
class CCcittProcessingCallback : public Image::IProcessingCallback {
public:
    explicit CCcittProcessingCallback(VObj::CUnicodeString text) : m_text(std::move(text)) {}
    void OnProgress(const VObj::CUnicodeString&) override {}
    void OnWarning(const VObj::CUnicodeString&) override {}

private:
    VObj::CUnicodeString m_text;
};

// Writes the data of a reopened picture into the archive and answers how
// many bytes it wrote: CCITT Group 4 (no end-of-line codes, rows not
// byte-aligned, end-of-block written) for black-and-white, converted with
// threshold 127 when the picture is not black-and-white; for grey and
// colour the JPEG file the picture was saved as, copied in pieces of 64 KB,
// so that a JPEG page is encoded once, at the writer's quality. Any other
// colour kind writes nothing.
int64_t EncodePictureData(const CPDFAdjustedPicture& picture, VObj::CArchive& archive);

// Compression of a text stream. Mode 0 leaves the bytes and answers false;
// mode 2 replaces non-empty bytes by their zlib form (what /FlateDecode
// reads) and answers true, an empty buffer answers false; any other mode
// is an internal error.
bool CompressStreamBuffer(std::string& bytes, int mode);

} // namespace PDFExport
