/*
 * Runs ZBar over a grey picture and turns its symbols into found barcodes. One table ties ZBar's
 * symbologies to the caller's mask bits; it decides what the scanner is told to look for and,
 * after the scan, helps decide which bit a symbol is reported as. Several bits can share one
 * symbology, so Classify settles the choice and, for the check variants, verifies and removes the
 * last character. The scanner has to be configured and the image filled before the scan.
 */
#include "platform/kerfforms/KerfFormsInterfaces.h"
#include "platform/kerfforms/SymbolReaders.h"

#include <zbar.h>

using namespace zbar;

#include <memory>

namespace KerfForms {

using namespace KerfBarcodes;

namespace {

struct CSymbology {
    zbar_symbol_type_t Symbol;
    uint32_t Types; // the mask bits that need it
};

// A new symbology needs a row here to be enabled and reported. A row with more than one bit also
// needs its own case in Classify, because the default case returns all the requested bits of the
// row together.
const CSymbology Symbologies[] = {
    {ZBAR_CODE39, btCode39 | btCheckCode39 | btCode39WithoutAsterisk},
    {ZBAR_I25, btInterleaved25 | btCheckInterleaved25},
    {ZBAR_CODE128, btCode128 | btUcc128},
    {ZBAR_EAN13, btEan13},
    {ZBAR_EAN8, btEan8},
    {ZBAR_UPCA, btUpcA},
    {ZBAR_UPCE, btUpcE},
    {ZBAR_CODABAR, btCodabar},
    {ZBAR_CODE93, btCode93},
    {ZBAR_QRCODE, btQrCode},
};

struct CScannerDeleter {
    void operator()(zbar_image_scanner_t* s) const { zbar_image_scanner_destroy(s); }
};
struct CImageDeleter {
    void operator()(zbar_image_t* i) const { zbar_image_destroy(i); }
};

// The mask bit a symbol counts as, with its text; 0 when the mask does not
// ask for it (or its check character is wrong).
uint32_t Classify(zbar_symbol_type_t symbol, unsigned modifiers, uint32_t mask, std::string& text) {
    switch (symbol) {
    case ZBAR_CODE39:
        // The order sets the precedence: if the mask asks for plain Code 39 as well as the checked
        // kind, plain wins and the check character stays in the text.
        if (mask & btCode39)
            return btCode39;
        if (mask & btCode39WithoutAsterisk)
            return btCode39WithoutAsterisk;
        if ((mask & btCheckCode39) && HasCode39CheckCharacter(text)) {
            text.pop_back();
            return btCheckCode39;
        }
        return 0;
    case ZBAR_I25:
        if (mask & btInterleaved25)
            return btInterleaved25;
        if ((mask & btCheckInterleaved25) && HasInterleaved25CheckDigit(text)) {
            text.pop_back();
            return btCheckInterleaved25;
        }
        return 0;
    case ZBAR_CODE128: {
        // ZBar's modifiers are bit positions, hence the shift. A GS1 symbol still counts as
        // btCode128 when btUcc128 was not asked for, but a symbol without the GS1 mark never
        // counts as btUcc128.
        const bool gs1 = modifiers & (1u << ZBAR_MOD_GS1);
        if (gs1 && (mask & btUcc128))
            return btUcc128;
        return mask & static_cast<uint32_t>(btCode128);
    }
    default:
        for (const CSymbology& s : Symbologies)
            if (s.Symbol == symbol)
                return mask & s.Types;
        return 0;
    }
}

} // namespace

uint32_t ZBarTypes() {
    uint32_t types = 0;
    for (const CSymbology& s : Symbologies)
        types |= s.Types;
    return types;
}

void ReadWithZBar(const CGreyView& grey, uint32_t mask, int32_t rowDensity, int32_t columnDensity,
                  std::vector<CFoundBarcode>& found) {
    if (!(mask & ZBarTypes()) || grey.Width <= 0 || grey.Height <= 0)
        return;
    std::unique_ptr<zbar_image_scanner_t, CScannerDeleter> scanner(zbar_image_scanner_create());
    std::unique_ptr<zbar_image_t, CImageDeleter> image(zbar_image_create());
    if (!scanner || !image)
        return;
    // ZBAR_NONE addresses all symbologies at once. Everything is switched off first because ZBar
    // enables some by default, and those would cost time and give unrequested results.
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    for (const CSymbology& s : Symbologies)
        if (mask & s.Types)
            zbar_image_scanner_set_config(scanner.get(), s.Symbol, ZBAR_CFG_ENABLE, 1);
    // ZBar's X density spaces its vertical scans, its Y density the
    // horizontal ones.
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_X_DENSITY, columnDensity);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_Y_DENSITY, rowDensity);
    zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image.get(), static_cast<unsigned>(grey.Width),
                        static_cast<unsigned>(grey.Height));
    // The null handler leaves the pixels with the caller, so grey.Data must stay valid until the
    // scan is over. Y800 means one byte per pixel without row padding, which is why the length is
    // simply width times height.
    zbar_image_set_data(image.get(), grey.Data,
                        static_cast<unsigned long>(grey.Width) * grey.Height, nullptr);
    // Zero means no symbols and a negative value an error; both leave found as it was.
    if (zbar_scan_image(scanner.get(), image.get()) <= 0)
        return;
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image.get()); symbol;
         symbol = zbar_symbol_next(symbol)) {
        // The explicit length keeps zero bytes inside the data. The string is a modifiable copy
        // because Classify may shorten it.
        std::string text(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
        const uint32_t type =
            Classify(zbar_symbol_get_type(symbol), zbar_symbol_get_modifiers(symbol), mask, text);
        if (!type)
            continue;
        std::vector<VObj::CPoint> points;
        const unsigned count = zbar_symbol_get_loc_size(symbol);
        for (unsigned i = 0; i < count; ++i)
            points.push_back({zbar_symbol_get_loc_x(symbol, i), zbar_symbol_get_loc_y(symbol, i)});
        // The rectangle is in pixels of the picture passed in, counted from that picture's own
        // corner.
        found.push_back({std::move(text), type, BoundingRect(points)});
    }
}

bool HasCode39CheckCharacter(const std::string& text) {
    static constexpr std::string_view alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    if (text.size() < 2)
        return false;
    // A character's value is its place in the alphabet. For "CODE39W" the first six add up to 75,
    // and 75 % 43 is 32, the place of W. Lower case letters are not in the alphabet and fail the
    // test.
    size_t sum = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t value = alphabet.find(text[i]);
        if (value == std::string_view::npos)
            return false;
        if (i + 1 < text.size())
            sum += value;
        else
            return sum % 43 == value;
    }
    return false;
}

bool HasInterleaved25CheckDigit(const std::string& text) {
    if (text.size() < 2)
        return false;
    int sum = 0;
    // Weights 3 and 1 from the digit next to the check digit leftwards.
    int weight = 3;
    // The loop starts at the digit before the check digit, and 4 - weight swaps 3 and 1. For
    // "1236" the sum is 3*3 + 2*1 + 1*3 = 14, and adding the check digit 6 gives 20, a multiple of
    // 10.
    for (size_t i = text.size() - 1; i-- > 0;) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        sum += (text[i] - '0') * weight;
        weight = 4 - weight;
    }
    const char check = text.back();
    return check >= '0' && check <= '9' && (sum + (check - '0')) % 10 == 0;
}

} // namespace KerfForms
