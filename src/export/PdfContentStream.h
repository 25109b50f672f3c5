#pragma once

#include <cstdint>
#include <string>

// Pieces of a page's content stream and the way numbers are written in it.
namespace PDFExport {

class CPDFAdjustedPicture;

// A number num / den (den > 0) as the content stream writes it: a whole
// number as an integer, any other with exactly three decimals (the
// thousandfold rounded half up, "-" in front of a negative value). A value
// whose thousandfold reaches 2147483647 in magnitude is an internal error.
std::string FormatPdfNumber(int64_t numerator, int64_t denominator);

// A piece of a content stream.
class CStreamData {
public:
    virtual ~CStreamData() = default;
    // Appends the piece's text.
    virtual void Write(std::string& buffer) const = 0;
};

// Draws a page picture over its place on the page. The picture must not be
// null and must outlive the piece (both live while their page is added).
class CStreamImage : public CStreamData {
public:
    explicit CStreamImage(const CPDFAdjustedPicture* picture);
    void Write(std::string& buffer) const override;

private:
    const CPDFAdjustedPicture* m_picture;
};

} // namespace PDFExport
