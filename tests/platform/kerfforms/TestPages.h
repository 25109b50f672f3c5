#pragma once

#include "platform/pixmere/ImageInterfaces.h"

#include <memory>
#include <string>
#include <vector>

// Generated pages for the tests and benchmarks of page analysis: a white
// black-and-white page of a paper size and resolution, with barcodes made
// by zint, patch codes, handwriting, text-like words, specks, punch holes
// and edge shadows drawn on it. Positions and sizes are in inches.
namespace KerfTest {

// zint's symbology numbers.
enum TZintSymbology {
    zsCode39 = 8,
    zsCode128 = 20,
    zsPdf417 = 55,
    zsQrCode = 58,
    zsDataMatrix = 71,
    zsAztec = 92,
};

struct CPoint {
    double X;
    double Y;
};

class CTestPage {
public:
    CTestPage(double widthInches, double heightInches, int dpi);
    ~CTestPage();
    CTestPage(const CTestPage&) = delete;
    CTestPage& operator=(const CTestPage&) = delete;

    static CTestPage A4(int dpi) { return CTestPage(8.27, 11.69, dpi); }
    CTestPage(CTestPage&& other) noexcept;

    int Dpi() const { return m_dpi; }

    // A barcode of zint's, one module `module` inches, turned by `degrees`
    // clockwise about its centre; false when zint cannot be run.
    bool AddBarcode(int symbology, const std::string& text, double x, double y, double module,
                    double degrees = 0);
    // Patch code '1', '2', '3', '4', '6' or 'T'; bars `length` long,
    // vertical bars unless `horizontal`.
    void AddPatchCode(char code, double x, double y, double length, bool horizontal = false,
                      double degrees = 0);
    void AddRect(double x, double y, double width, double height);
    void AddDisc(double cx, double cy, double diameter, bool ring = false);
    // A stroke through the points, `thickness` pixels; `dropout` of its
    // dots left out at random (a light pencil breaks up when scanned).
    void AddStroke(const std::vector<CPoint>& points, int thickness, double dropout = 0,
                   unsigned seed = 1);
    // A line of printed-looking words, 10 point, `words` of them.
    void AddTextLine(double x, double y, int words, unsigned seed = 1);
    // `count` dots of 1 to `maxSize` pixels at random places.
    void AddSpecks(int count, int maxSize, unsigned seed = 1);
    // A dark band along the left edge (0), top (1), right (2) or bottom (3),
    // ragged on its inner side.
    void AddEdgeShadow(int side, double width, unsigned seed = 1);

    // Written as a Group 4 TIFF (or PNG when the path ends in ".png").
    void Write(const std::string& path) const;
    // The page as the imaging layer reads it back.
    VObj::CPtr<Image::IImage> Load(const std::string& folder) const;

private:
    struct CData;
    std::unique_ptr<CData> m_data;
    int m_dpi;
};

} // namespace KerfTest
