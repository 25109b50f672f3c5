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
