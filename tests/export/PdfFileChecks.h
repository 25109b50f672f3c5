#pragma once

#include "platform/pixmere/ImageTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// Checks of PDF files through the command-line tools qpdf and poppler-utils
// (pdfinfo, pdfimages, pdftoppm), for the tests of the PDF writer.
namespace PdfTest {

struct CToolResult {
    int ExitCode = -1;
    std::string Output; // stdout and stderr
};
CToolResult RunTool(const std::string& command);
std::string Quote(const std::string& text);
// Empty when every tool is there, else the name of one that is missing.
std::string MissingTool();

// qpdf --check and --check-linearization pass without warnings, pdfinfo
// reports the page count and "Optimized: yes".
void ExpectValidLinearizedPdf(const std::string& path, int pages);

// One line of pdfimages -list.
struct CListedImage {
    int Page = 0;
    int Width = 0;
    int Height = 0;
    std::string Color;
    int BitsPerComponent = 0;
    std::string Encoding;
    int XPpi = 0;
    int YPpi = 0;
};
std::vector<CListedImage> ListImages(const std::string& path);

// A rendered page: grey (one byte a pixel) or colour (three).
struct CRaster {
    int Width = 0;
    int Height = 0;
    int Channels = 0;
    std::vector<uint8_t> Data;
    uint32_t At(int x, int y) const; // grey value, or 0xRRGGBB
};
// Every page of the file rendered at four times the given resolution.
std::vector<CRaster> RenderPages(const std::string& path, int xres, int yres, bool grey);

// The page bitmap found again in a 4x render, sampled at the centre of
// each page pixel: black-and-white exactly, grey and colour within the
// tolerance per channel.
void ExpectRenderMatches(const CRaster& render, const Image::CPixelData& page, int tolerance);

} // namespace PdfTest
