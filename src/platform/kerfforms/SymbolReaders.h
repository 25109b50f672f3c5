#pragma once

// The library readers behind the barcode analyzer. Only the .cpp files of
// this folder include this header. Each reader reads an 8-bit grey picture
// (0 black) whose row length is its width, and appends what it finds;
// failures inside a library find nothing.
#include "platform/kerfforms/BitonalPage.h"

#include <cstdint>
#include <vector>

namespace KerfForms {

struct CGreyView {
    const uint8_t* Data = nullptr;
    int32_t Width = 0; // bytes per row as well
    int32_t Height = 0;
};

// The mask bits each reader serves.
uint32_t ZBarTypes();
uint32_t ZXingTypes();

// Barcodes are read from the places of the page that look like one, in
// pixels of the page with their quiet zone, the largest first: the readers
// miss two-dimensional codes away from the middle of a large picture, and
// scanning a whole page costs tens of milliseconds. `reduced` is the page
// near 75 dpi with every trace kept (rank 1).
// Two-dimensional codes: blobs of about square shape (wider for PDF417) and
// of mixed black and white.
std::vector<VObj::CRect> FindMatrixCandidates(const CBitonalPage& page, const CReducedPage& reduced,
                                              bool wide);
// One-dimensional codes: groups of parallel bars longer than text strokes,
// with the direction of their bars.
struct CLinearCandidate {
    VObj::CRect Rect;
    bool VerticalBars;
    int32_t BarLength; // pixels
};
std::vector<CLinearCandidate> FindLinearCandidates(const CBitonalPage& page,
                                                   const CReducedPage& reduced);

// Codes of the readers that are read from candidates only.
uint32_t MatrixTypes();

// One-dimensional symbologies and QR (ZBar). `rowDensity` and
// `columnDensity` are the distances of the horizontal and vertical scan
// lines in pixels, 0 for none.
void ReadWithZBar(const CGreyView& grey, uint32_t mask, int32_t rowDensity, int32_t columnDensity,
                  std::vector<CFoundBarcode>& found);
// DataMatrix, PDF417 and Aztec (ZXing-cpp); never asked for anything else:
// its one-dimensional readers can abort the process.
void ReadWithZXing(const CGreyView& grey, uint32_t mask, std::vector<CFoundBarcode>& found);

// Check characters: Code 39 modulo 43 and Interleaved 2 of 5 modulo 10 (the
// last character checks the others).
bool HasCode39CheckCharacter(const std::string& text);
bool HasInterleaved25CheckDigit(const std::string& text);

} // namespace KerfForms
