/*
 * Keeps the settings of the empty-page test and declares the test that reads them. A caller sets
 * limits on the parameter object, may attach a restriction rectangle, and passes it with the image
 * to IsEmptyPage.
 */
#pragma once

#include "platform/kerfforms/KerfFormsInterfaces.h"

// "FormAnalyzer", "EmptyPageDetectionParams" and "KerfForms.RestrictionRect";
// internal, made through the factory.
namespace FormAnalyzer {

class CRestrictionRect : public IRestrictionRect {
public:
    void SetMargin(int32_t side, Image::CRational inches) override;
    Image::CRational GetMargin(int32_t side) const override;

private:
    // Denominators start at 1 because margins are divided by them when turned into pixels;
    // SetMargin refuses any that is not positive.
    Image::CRational m_margins[4] = {{0, 1}, {0, 1}, {0, 1}, {0, 1}};
};

class CEmptyPageDetectionParams : public IEmptyPageDetectionParams {
public:
    void SetMaxBarcodesCount(int32_t count) override { m_maxBarcodes = count; }
    int32_t GetMaxBarcodesCount() const override { return m_maxBarcodes; }
    void SetMaxBlackSquaresCount(int32_t count) override { m_maxBlackSquares = count; }
    int32_t GetMaxBlackSquaresCount() const override { return m_maxBlackSquares; }
    void SetMaxTextObjectsCount(int32_t count) override { m_maxTextObjects = count; }
    int32_t GetMaxTextObjectsCount() const override { return m_maxTextObjects; }
    void SetMaxBlacknessPercentage(int32_t percentage) override { m_maxBlackness = percentage; }
    int32_t GetMaxBlacknessPercentage() const override { return m_maxBlackness; }
    void SetRestrictionRect(const VObj::CPtr<IRestrictionRect>& rect) override { m_rect = rect; }
    VObj::CPtr<IRestrictionRect> GetRestrictionRect() const override { return m_rect; }

private:
    // The test treats any negative limit as unused, while 0 is a real limit: one black square then
    // makes the page not empty. With all four left at -1, no content can make a page count as not
    // empty.
    int32_t m_maxBarcodes = -1;
    int32_t m_maxBlackSquares = -1;
    int32_t m_maxTextObjects = -1;
    int32_t m_maxBlackness = -1;
    VObj::CPtr<IRestrictionRect> m_rect;
};

class CFormAnalyzer : public IFormAnalyzer {
public:
    bool IsEmptyPage(const VObj::CPtr<Image::IImage>& image,
                     const IEmptyPageDetectionParams& params) override;
};

} // namespace FormAnalyzer
