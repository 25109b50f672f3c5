/*
 * Keeps one static table of file formats with their save modes and wraps each entry in a format
 * object that callers find by index or code. A format object hands out save parameters and
 * writers. The writer looks the chosen mode up in the table, brings the picture to that mode's
 * colour and passes it to a page sink made by the format's codec. The sink is finished only in
 * Close, and a page that failed midway keeps Close from doing so. Format objects and writers hold
 * references to table entries, which live until the program ends.
 */
#include "platform/pixmere/FileFormats.h"

#include "platform/pixmere/FormatCodec.h"
#include "platform/pixmere/Image.h"
#include "platform/pixmere/PixOperations.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/image.h"

#include <vector>

namespace Image {

namespace {

// Ties a save mode's number to the colour a picture is converted to before saving and to the
// compression handed to the sink.
struct CSaveModeDef {
    int32_t Mode;
    TColorType Color;
    TCompression Compression;
};

// The first entry of Modes is also the default: CreateSaveParams starts from it, so reordering the
// list changes what callers get.
struct CFormatDef {
    TFormatCode Code;
    Resources::CMessageId Name;
    std::vector<const char16_t*> Extensions;
    std::vector<CSaveModeDef> Modes; // empty: read only
};

// Save modes are the codes of the station's format support table.
const std::vector<CFormatDef>& FormatDefs() {
    // TIFF lists mode 4 first, so its default is Group 4 black and white, not mode 1.
    static const std::vector<CFormatDef> defs = {
        {fcBmp,
         MSG_IMG_BMP_OPEN_DESCRIPTION,
         {u"bmp", u"dib"},
         {{1, ctBlackWhite, cmNone}, {3, ctGray, cmNone}, {6, ctColor, cmNone}}},
        {fcDcx,
         MSG_IMG_DCX_OPEN_DESCRIPTION,
         {u"dcx"},
         {{1, ctBlackWhite, cmNone}, {4, ctGray, cmNone}, {5, ctColor, cmNone}}},
        {fcGif, MSG_IMG_GIF_OPEN_DESCRIPTION, {u"gif"}, {}},
        {fcJpeg,
         MSG_IMG_JPEG_OPEN_DESCRIPTION,
         {u"jpg", u"jpeg", u"jpe", u"jfif"},
         {{1, ctGray, cmNone}, {2, ctColor, cmNone}, {3, ctColor, cmNone}}},
        {fcJpeg2k,
         MSG_IMG_JPEG2K_OPEN_DESCRIPTION,
         {u"jp2", u"j2k", u"j2c", u"jpc"},
         {{1, ctGray, cmNone}, {2, ctColor, cmNone}}},
        {fcPcx,
         MSG_IMG_PCX_OPEN_DESCRIPTION,
         {u"pcx"},
         {{1, ctBlackWhite, cmNone}, {4, ctGray, cmNone}, {5, ctColor, cmNone}}},
        {fcPng,
         MSG_IMG_PNG_OPEN_DESCRIPTION,
         {u"png"},
         {{5, ctBlackWhite, cmNone}, {8, ctGray, cmNone}, {12, ctColor, cmNone}}},
        {fcTiff,
         MSG_IMG_TIFF_OPEN_DESCRIPTION,
         {u"tif", u"tiff"},
         {{4, ctBlackWhite, cmCcitt4},
          {1, ctBlackWhite, cmNone},
          {3, ctBlackWhite, cmCcitt3},
          {5, ctBlackWhite, cmLzw},
          {6, ctBlackWhite, cmZip},
          {7, ctBlackWhite, cmPackBits},
          {8, ctGray, cmNone},
          {9, ctGray, cmLzw},
          {10, ctGray, cmJpeg},
          {12, ctGray, cmZip},
          {13, ctGray, cmPackBits},
          {14, ctColor, cmNone},
          {15, ctColor, cmLzw},
          {16, ctColor, cmJpeg},
          {17, ctColor, cmZip},
          {18, ctColor, cmPackBits}}},
    };
    return defs;
}

// The pointer leads into the static table. Null means the format lacks the mode: TIFF has no 2 or
// 11, for instance.
const CSaveModeDef* FindMode(const CFormatDef& def, int32_t mode) {
    for (const CSaveModeDef& m : def.Modes)
        if (m.Mode == mode)
            return &m;
    return nullptr;
}

// Takes whatever mode number it is given; Write checks it against the format.
class CImageSaveParams : public ITiffImageSaveParams {
public:
    explicit CImageSaveParams(int32_t mode) : m_mode(mode) {}
    void SetSaveMode(int32_t mode) override { m_mode = mode; }
    int32_t GetSaveMode() const override { return m_mode; }
    void SetQuality(int32_t percent) override {
        // Zero cannot be set: it is just the starting value, which leaves the choice to the codec.
        if (percent < 1 || percent > 100)
            VObj::GenerateCheck(ERR_IMAGE_BAD_PARAM_CALL);
        m_quality = percent;
    }
    int32_t GetQuality() const override { return m_quality; }

private:
    int32_t m_mode;
    int32_t m_quality = 0;
};

class CImageWriter : public IImageWriter {
public:
    CImageWriter(const CFormatDef& def, VObj::CUnicodeString path)
        : m_def(def), m_path(std::move(path)) {}

    void Write(const IImage& image, const IImageSaveParams& params) override {
        // No page may follow Close or a page that failed.
        VOBJ_VERIFY(!m_closed && !m_failed);
        const CSaveModeDef* mode = FindMode(m_def, params.GetSaveMode());
        if (!mode)
            VObj::GenerateCheck(ERR_IMAGE_UNSUPPORTED_SAVE_MODE, VObj::GetMessageText(m_def.Name),
                                VObj::UnicodeStr(params.GetSaveMode()));
        // Set ahead of the work and cleared after AddPage, so an exception in between leaves it
        // set. An unsupported mode is raised before this point and leaves the writer usable.
        m_failed = true;
        // Sinks only read the picture: one of the right colour is shared.
        PIX* source = PixOf(image);
        // pixClone only adds a reference to the same pixels. A grey image saved in PNG mode 12, a
        // colour mode, goes through ConvertPix instead.
        CPixOwner pix = ColorTypeOfPix(source) == mode->Color ? PIXMERE_CHECKED(pixClone(source))
                                                              : ConvertPix(source, mode->Color);
        // The sink is made with the first page and takes the later ones too, so a writer closed
        // without pages has nothing to finish.
        if (!m_sink)
            m_sink = FindCodec(m_def.Code)->CreateSink(m_path);
        VOBJ_VERIFY(m_sink != nullptr);
        m_sink->AddPage(pix.get(), {mode->Mode, params.GetQuality(), mode->Compression});
        m_failed = false;
    }

    void Close() override {
        if (m_closed)
            return;
        // Set before Finish, so that a second Close does nothing even if Finish threw.
        m_closed = true;
        if (m_sink && !m_failed)
            m_sink->Finish();
        m_sink.reset();
    }

private:
    const CFormatDef& m_def;
    VObj::CUnicodeString m_path;
    std::unique_ptr<CPageSink> m_sink;
    bool m_closed = false;
    bool m_failed = false;
};

// One body serves all the formats; the parameter decides which format interface the object
// carries.
template <typename TInterface>
class CImageFileFormat : public TInterface {
public:
    explicit CImageFileFormat(const CFormatDef& def) : m_def(def) {}

    TFormatCode GetCode() const override { return m_def.Code; }
    VObj::CUnicodeString GetName() const override { return VObj::GetMessageText(m_def.Name); }
    std::vector<VObj::CUnicodeString> GetExtensions() const override {
        return {m_def.Extensions.begin(), m_def.Extensions.end()};
    }
    bool CanRead() const override { return true; }
    bool CanWrite() const override { return !m_def.Modes.empty(); }
    bool IsSaveModeSupported(int32_t mode) const override {
        return FindMode(m_def, mode) != nullptr;
    }
    VObj::CPtr<IImageSaveParams> CreateSaveParams() const override {
        // A read-only format gets mode 0, which FindMode cannot find in its empty list.
        return VObj::MakeObject<CImageSaveParams>(m_def.Modes.empty() ? 0 : m_def.Modes[0].Mode);
    }
    VObj::CPtr<IImageWriter> CreateWriter(const VObj::CUnicodeString& path) const override {
        VOBJ_VERIFY(CanWrite());
        return VObj::MakeObject<CImageWriter>(m_def, path);
    }

private:
    const CFormatDef& m_def;
};

VObj::CPtr<IImageFileFormat> MakeFormat(const CFormatDef& def) {
    switch (def.Code) {
    case fcBmp:
        return VObj::MakeObject<CImageFileFormat<IBmpImageFileFormat>>(def);
    case fcDcx:
        return VObj::MakeObject<CImageFileFormat<IDcxImageFileFormat>>(def);
    case fcGif:
        return VObj::MakeObject<CImageFileFormat<IGifImageFileFormat>>(def);
    case fcJpeg:
        return VObj::MakeObject<CImageFileFormat<IJpegImageFileFormat>>(def);
    case fcJpeg2k:
        return VObj::MakeObject<CImageFileFormat<IJpeg2kImageFileFormat>>(def);
    case fcPcx:
        return VObj::MakeObject<CImageFileFormat<IPcxImageFileFormat>>(def);
    case fcPng:
        return VObj::MakeObject<CImageFileFormat<IPngImageFileFormat>>(def);
    case fcTiff:
        return VObj::MakeObject<CImageFileFormat<ITiffImageFileFormat>>(def);
    // A table entry without a case here fails while the list is being built.
    default:
        VOBJ_INTERNAL_ERROR();
    }
}

class CImageFileFormats : public IImageFileFormats {
public:
    CImageFileFormats() {
        // Table order becomes the index order of GetFormat.
        for (const CFormatDef& def : FormatDefs())
            m_formats.push_back(MakeFormat(def));
    }
    int32_t GetCount() const override { return static_cast<int32_t>(m_formats.size()); }
    VObj::CPtr<IImageFileFormat> GetFormat(int32_t index) const override {
        VOBJ_VERIFY(index >= 0 && index < GetCount());
        return m_formats[static_cast<size_t>(index)];
    }
    VObj::CPtr<IImageFileFormat> FindFormat(int32_t code) const override {
        for (const auto& format : m_formats)
            if (format->GetCode() == code)
                return format;
        // Codes outside the table, such as fcPdf from SniffFormat, end here.
        return nullptr;
    }

private:
    std::vector<VObj::CPtr<IImageFileFormat>> m_formats;
};

} // namespace

VObj::CPtr<IImageFileFormats> GetFileFormats() {
    // Initialised once, even when several threads arrive together; later calls return the same
    // list.
    static const VObj::CPtr<IImageFileFormats> formats = VObj::MakeObject<CImageFileFormats>();
    return formats;
}

} // namespace Image
