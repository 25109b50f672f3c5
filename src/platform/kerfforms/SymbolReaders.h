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

// Two-dimensional codes read from the whole page are missed (the readers
// look near the middle of their picture, or need dense scan lines), so
// they are read from the places that look like one: blobs of about square
// shape (wider for PDF417) and of mixed black and white, in pixels of the
// page, with their quiet zone. The largest come first.
std::vector<VObj::CRect> FindMatrixCandidates(const CBitonalPage& page, bool wide);

// Codes of the readers that are read from candidates only.
uint32_t MatrixTypes();

// One-dimensional symbologies and QR (ZBar). `density` is the distance of
// the scan lines in pixels.
void ReadWithZBar(const CGreyView& grey, uint32_t mask, int32_t density,
                  std::vector<CFoundBarcode>& found);
// DataMatrix, PDF417 and Aztec (ZXing-cpp); never asked for anything else:
// its one-dimensional readers can abort the process.
void ReadWithZXing(const CGreyView& grey, uint32_t mask, std::vector<CFoundBarcode>& found);

// Check characters: Code 39 modulo 43 and Interleaved 2 of 5 modulo 10 (the
// last character checks the others).
bool HasCode39CheckCharacter(const std::string& text);
bool HasInterleaved25CheckDigit(const std::string& text);

} // namespace KerfForms
