#pragma once

#include "platform/pixmere/ImageInterfaces.h"
#include "platform/veltobj/Geometry.h"
#include "platform/veltobj/Object.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstdint>
#include <vector>

// Interfaces of the document-analysis layer: empty-page detection and
// barcode reading on page images of the imaging layer. Objects are
// reference-counted and made by name through the object factory (names in
// KerfFormsObjects.h) once KerfForms::RegisterKerfFormsObjects has run.
// Main thread only; every object is made afresh for each test.

namespace FormAnalyzer {

// Sides of a restriction rectangle.
enum TRectSide : int32_t {
    rsLeft = 0,
    rsTop = 1,
    rsRight = 2,
    rsBottom = 3,
};

// The part of a page the empty-page test looks at: the page less a margin
// on each side, in inches. Margins start at 0.
class IRestrictionRect : public virtual VObj::IObject {
public:
    // A side outside 0..3 or a negative margin is ERR_IMAGE_BAD_PARAM_CALL.
    virtual void SetMargin(int32_t side, Image::CRational inches) = 0;
    virtual Image::CRational GetMargin(int32_t side) const = 0;
};

// Limits of the empty-page test; -1 in a limit means it is not used.
// Defaults: every limit -1, no restriction rectangle (the border of the
// page is found automatically).
class IEmptyPageDetectionParams : public virtual VObj::IObject {
public:
    virtual void SetMaxBarcodesCount(int32_t count) = 0;
    virtual int32_t GetMaxBarcodesCount() const = 0;
    virtual void SetMaxBlackSquaresCount(int32_t count) = 0;
    virtual int32_t GetMaxBlackSquaresCount() const = 0;
    virtual void SetMaxTextObjectsCount(int32_t count) = 0;
    virtual int32_t GetMaxTextObjectsCount() const = 0;
    virtual void SetMaxBlacknessPercentage(int32_t percentage) = 0;
    virtual int32_t GetMaxBlacknessPercentage() const = 0;
    // Null: find the page's border (edge shadows, black scanner background,
    // punch holes) and leave it out.
    virtual void SetRestrictionRect(const VObj::CPtr<IRestrictionRect>& rect) = 0;
    virtual VObj::CPtr<IRestrictionRect> GetRestrictionRect() const = 0;
};

// "FormAnalyzer".
class IFormAnalyzer : public virtual VObj::IObject {
public:
    // Whether the page holds nothing beyond what the limits allow: scanner
    // specks are never counted; black squares (solid blocks), text objects
    // (strokes and words, as merged blobs), barcodes and the share of
    // black pixels are each held against their limit.
    virtual bool IsEmptyPage(const VObj::CPtr<Image::IImage>& image,
                             const IEmptyPageDetectionParams& params) = 0;
};

} // namespace FormAnalyzer

namespace KerfBarcodes {

// Barcode types, as bits of a mask. Types that no reader of this layer
// reads (Industrial, IATA and Matrix 2 of 5, Postnet) are accepted in a
// mask and simply never found.
enum TBarcodeType : uint32_t {
    btCode39 = 0x1,
    btCheckCode39 = 0x2, // Code 39 with its modulo 43 check character
    btInterleaved25 = 0x4,
    btCheckInterleaved25 = 0x8, // with its modulo 10 check digit
    btEan13 = 0x10,
    btCode128 = 0x20,
    btEan8 = 0x40,
    btPdf417 = 0x80,
    btCodabar = 0x100,
    btUpcA = 0x400,
    btUpcE = 0x800,
    btIndustrial25 = 0x1000,
    btIata25 = 0x2000,
    btMatrix25 = 0x4000,
    btCode93 = 0x8000,
    btPostnet = 0x10000,
    btUcc128 = 0x20000, // Code 128 with the GS1 mark (FNC1 first)
    btPatch = 0x40000,
    btCode39WithoutAsterisk = 0x80000, // Code 39, text without start and stop
    btQrCode = 0x100000,
    btDataMatrix = 0x200000,
    btAztec = 0x400000,
    btAutodetect = 0xDFF7F9F5, // every type a page may carry
};

// One barcode found on a page.
class IBarcodeResult : public virtual VObj::IObject {
public:
    virtual VObj::CUnicodeString GetText() const = 0;
    // One bit of TBarcodeType.
    virtual uint32_t GetType() const = 0;
    // Where it lies, in pixels of the analysed image.
    virtual VObj::CRect GetRect() const = 0;
};

// "KerfBarcodeParameters": what to look for. Default: btAutodetect.
class IKerfBarcodeParameters : public virtual VObj::IObject {
public:
    virtual void SetBarcodeTypes(uint32_t mask) = 0;
    virtual uint32_t GetBarcodeTypes() const = 0;
};

// "BarcodePageAnalyzer".
class IBarcodeAnalyzer : public virtual VObj::IObject {
public:
    // Appends the barcodes of the asked types found in the area (null: the
    // whole page), top to bottom and left to right, at most maxResults of
    // them (0: all). A failure inside a reader library finds nothing;
    // failures of the layer itself raise.
    virtual void Analyze(const VObj::CPtr<Image::IImage>& image, const VObj::CRect* area,
                         const IKerfBarcodeParameters& params,
                         std::vector<VObj::CPtr<IBarcodeResult>>& results, int32_t maxResults) = 0;
};

} // namespace KerfBarcodes
