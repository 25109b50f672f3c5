#pragma once

// Patch codes: the separator sheets of document scanning. Four parallel
// bars, two wide (0.2 inch) and two narrow (0.08 inch), with narrow spaces
// between them; the order of the wide bars names the code. Only the .cpp
// files of this folder include this header.
#include "platform/kerfforms/BitonalPage.h"

#include <vector>

namespace KerfForms {

// The texts of the six codes: "PATCH1", "PATCH2", "PATCH3", "PATCH4",
// "PATCH6" and "PATCHT". Bars are read left to right across vertical bars
// and top to bottom across horizontal ones, so a code printed upside down
// reads as its mirror (1 as 6, 3 as T).
// `reduced` is the page near 75 dpi (at least 60), every trace kept; at
// that size a narrow bar is still some 6 pixels wide.
void ReadPatchCodes(const CReducedPage& reduced, std::vector<CFoundBarcode>& found);

} // namespace KerfForms
