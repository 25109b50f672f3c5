#pragma once

#include "platform/pixmere/ImageInterfaces.h"
#include "resources/MessageId.h"

#include <span>
#include <vector>

// What the export can open and save: the imaging library's formats by code
// with their save variants by key (the keys the batch types and the PDF
// writer name). One object per process, made at first use; main thread.
class CImageFormatSupport {
public:
    struct CSaveVariant {
        int32_t Key;
        int32_t SaveMode; // the library's own save mode, passed through
        Resources::CMessageId Description;
    };
    struct CFormatRow {
        int32_t Code;
        Resources::CMessageId OpenDescription;
        std::span<const CSaveVariant> Variants;
    };

    static CImageFormatSupport& Instance();
    // The rows in their fixed order (BMP, DCX, DjVu, GIF, JBIG2, JPEG 2000,
    // JPEG, PCX, PDF, PNG, TIFF, XPS).
    static std::span<const CFormatRow> GetTable();

    // Keys whose format exists, can write and accepts the variant's mode.
    const std::vector<int32_t>& GetSaveKeys() const { return m_saveKeys; }
    // Codes of the formats the library can read.
    const std::vector<int32_t>& GetOpenCodes() const { return m_openCodes; }
    // The format of the first row with the key (a new reference); null when
    // no row has it or the library has no such format.
    VObj::CPtr<Image::IImageFileFormat> FindFormat(int32_t saveKey) const;
    // The format's own check, reached through its interface; JBIG2 and XPS
    // accept every mode; another code is an internal error.
    bool IsSaveModeSupported(const VObj::CPtr<Image::IImageFileFormat>& format,
                             int32_t saveMode) const;

private:
    CImageFormatSupport();

    VObj::CPtr<Image::IImageServices> m_services;
    std::vector<int32_t> m_saveKeys;
    std::vector<int32_t> m_openCodes;
};
