/*
 * Inspects finished PDF files with the qpdf and Poppler command-line tools and turns their output
 * into test checks. RunTool runs a shell command and the other helpers read its text or the files
 * it writes, so paths have to pass through Quote first. Rendered pages are read back as rasters by
 * RenderPages and compared with the source pixels by ExpectRenderMatches. These two share a fixed
 * enlargement of four, which must be changed in both together.
 */
#include "export/PdfFileChecks.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace PdfTest {

CToolResult RunTool(const std::string& command) {
    CToolResult result;
    // Error output is merged into the same pipe, so a failed check can show the tool's complaint.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t n;
    // Reads to the end before closing, because a tool with much output would otherwise meet a
    // closed pipe.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.Output.append(buffer, n);
    const int status = ::pclose(pipe);
    // A tool ended by a signal has no exit code and gets -1, which callers see as a failure.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A single quote cannot stand inside a single-quoted shell word, so the word is closed, an escaped
// quote added and the word reopened: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Returns the first tool not found on the path, or an empty string when all are there, so a caller
// can check before using the other helpers.
std::string MissingTool() {
    for (const char* tool : {"qpdf", "pdfinfo", "pdfimages", "pdftoppm"})
        if (RunTool(std::string("command -v ") + tool).ExitCode != 0)
            return tool;
    return {};
}

namespace {

// The value of a "Key:   value" line of pdfinfo.
std::string InfoField(const std::string& output, const std::string& key) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(key + ":", 0) == 0) {
            // The search starts behind the colon. For "Pages:   3" the key has 5 letters, so it
            // starts at 6 and finds "3"; a line without a value gives an empty string.
            const size_t start = line.find_first_not_of(' ', key.size() + 1);
            return start == std::string::npos ? std::string() : line.substr(start);
        }
    return {};
}

} // namespace

// Checks the tools' wording as well as their exit codes, then uses pdfinfo as a second opinion on
// linearization and page count.
void ExpectValidLinearizedPdf(const std::string& path, int pages) {
    const CToolResult check = RunTool("qpdf --check " + Quote(path));
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
    EXPECT_NE(check.Output.find("No syntax or stream encoding errors"), std::string::npos)
        << check.Output;
    const CToolResult linearization = RunTool("qpdf --check-linearization " + Quote(path));
    EXPECT_EQ(linearization.ExitCode, 0) << linearization.Output;
    EXPECT_NE(linearization.Output.find("no linearization errors"), std::string::npos)
        << linearization.Output;
    const CToolResult info = RunTool("pdfinfo " + Quote(path));
    EXPECT_EQ(info.ExitCode, 0) << info.Output;
    EXPECT_EQ(InfoField(info.Output, "Optimized"), "yes") << info.Output;
    EXPECT_EQ(InfoField(info.Output, "Pages"), std::to_string(pages)) << info.Output;
}

std::vector<CListedImage> ListImages(const std::string& path) {
    const CToolResult list = RunTool("pdfimages -list " + Quote(path));
    EXPECT_EQ(list.ExitCode, 0) << list.Output;
    std::vector<CListedImage> images;
    std::istringstream lines(list.Output);
    std::string line;
    int skip = 2; // the heading and its rule
    while (std::getline(lines, line)) {
        if (skip > 0) {
            --skip;
            continue;
        }
        std::istringstream fields(line);
        CListedImage image;
        std::string num, type, comp, interp, object, generation;
        // The reads follow the column order of the listing, and unused columns go to throwaway
        // strings. A row that does not fit this pattern is left out.
        fields >> image.Page >> num >> type >> image.Width >> image.Height >> image.Color >> comp >>
            image.BitsPerComponent >> image.Encoding >> interp >> object >> generation >>
            image.XPpi >> image.YPpi;
        if (fields)
            images.push_back(image);
    }
    return images;
}

// Gives the grey value, or red, green and blue packed as 0xRRGGBB. The position is not checked, so
// x and y must lie inside the raster.
uint32_t CRaster::At(int x, int y) const {
    // With Width 100 and 3 channels, pixel (2, 1) starts at (1 * 100 + 2) * 3 = 306.
    const size_t at = (size_t(y) * size_t(Width) + size_t(x)) * size_t(Channels);
    if (Channels == 1)
        return Data[at];
    return uint32_t(Data[at]) << 16 | uint32_t(Data[at + 1]) << 8 | Data[at + 2];
}

namespace {

CRaster ReadNetpbm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    CRaster raster;
    in >> magic >> raster.Width >> raster.Height >> maxValue;
    // Exactly one whitespace byte separates the header from the pixels. Skipping more could
    // swallow pixel bytes that look like blanks.
    in.get();
    raster.Channels = magic == "P6" ? 3 : 1;
    raster.Data.resize(size_t(raster.Width) * size_t(raster.Height) * size_t(raster.Channels));
    in.read(reinterpret_cast<char*>(raster.Data.data()), std::streamsize(raster.Data.size()));
    // Checked after the read, so a file that is too short fails here along with an unexpected type
    // or depth.
    EXPECT_TRUE((magic == "P5" || magic == "P6") && maxValue == 255 && in) << path;
    return raster;
}

} // namespace

// Renders at four times the given resolution, so that a source pixel covers a block of 4 by 4.
// With an xres of 200 the tool is asked for 800.
std::vector<CRaster> RenderPages(const std::string& path, int xres, int yres, bool grey) {
    TestSupport::CTempFolder folder;
    const std::string prefix = folder.PathUtf8() + "/page";
    const CToolResult render = RunTool(
        "pdftoppm " + std::string(grey ? "-gray " : "") + "-rx " + std::to_string(4 * xres) +
        " -ry " + std::to_string(4 * yres) + " " + Quote(path) + " " + Quote(prefix));
    EXPECT_EQ(render.ExitCode, 0) << render.Output;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.PathUtf8()))
        files.push_back(entry.path().string());
    // Directory order is unspecified. The tool pads page numbers with zeros, so sorting by name
    // gives page order.
    std::sort(files.begin(), files.end());
    std::vector<CRaster> pages;
    for (const std::string& file : files)
        pages.push_back(ReadNetpbm(file));
    return pages;
}

void ExpectRenderMatches(const CRaster& render, const Image::CPixelData& page, int tolerance) {
    ASSERT_EQ(render.Width, 4 * page.Info.Width);
    ASSERT_EQ(render.Height, 4 * page.Info.Height);
    int mismatches = 0;
    for (int y = 0; y < page.Info.Height; ++y)
        for (int x = 0; x < page.Info.Width; ++x) {
            const uint32_t expected = page.At(x, y);
            // Samples inside the block, away from its edges where neighbours may blend in: source
            // column 10 covers columns 40 to 43 and is read at 42.
            const uint32_t seen = render.At(4 * x + 2, 4 * y + 2);
            bool same = true;
            switch (page.Info.ColorType) {
            // An expected 1 is black, so the rendered value must be below 128. In a colour render
            // the green channel stands for the brightness.
            case Image::ctBlackWhite:
                same =
                    ((render.Channels == 1 ? seen : (seen >> 8) & 0xFF) < 128) == (expected == 1);
                break;
            // Compares whole values, so a grey page needs a render with one channel, made with the
            // grey flag.
            case Image::ctGray:
                same = std::abs(int(seen) - int(expected)) <= tolerance;
                break;
            default:
                for (int shift : {0, 8, 16})
                    same = same && std::abs(int((seen >> shift) & 0xFF) -
                                            int((expected >> shift) & 0xFF)) <= tolerance;
            }
            // Reports the first three wrong pixels in detail and counts the rest, so a badly wrong
            // page does not flood the log.
            if (!same && ++mismatches <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y << ": expected " << expected
                              << ", rendered " << seen;
        }
    EXPECT_EQ(mismatches, 0);
}

} // namespace PdfTest
