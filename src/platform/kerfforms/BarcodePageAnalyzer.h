/*
 * Pairs a mask of barcode types with the reader that takes it: the caller sets the mask on the
 * parameter object and passes that to Analyze, which reports through the caller's vector.
 */
#pragma once

#include "platform/kerfforms/KerfFormsInterfaces.h"

// "BarcodePageAnalyzer" and "KerfBarcodeParameters"; internal, made through
// the factory.
namespace KerfBarcodes {

class CKerfBarcodeParameters : public IKerfBarcodeParameters {
public:
    void SetBarcodeTypes(uint32_t mask) override { m_mask = mask; }
    uint32_t GetBarcodeTypes() const override { return m_mask; }

private:
    // Parameters passed on untouched therefore ask for btAutodetect, as the empty-page test does.
    uint32_t m_mask = btAutodetect;
};

class CBarcodePageAnalyzer : public IBarcodeAnalyzer {
public:
    void Analyze(const VObj::CPtr<Image::IImage>& image, const VObj::CRect* area,
                 const IKerfBarcodeParameters& params,
                 std::vector<VObj::CPtr<IBarcodeResult>>& results, int32_t maxResults) override;
};

} // namespace KerfBarcodes
