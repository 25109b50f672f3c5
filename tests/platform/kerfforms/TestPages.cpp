#include "TestPages.h"

#include "platform/pixmere/ImagingObjects.h"

#include <leptonica/allheaders.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace KerfTest {

struct CTestPage::CData {
    PIX* Pix = nullptr;
    ~CData() { pixDestroy(&Pix); }
};

namespace {

int Px(double inches, int dpi) {
    return static_cast<int>(std::lround(inches * dpi));
}

// ORs the picture onto the page, turned about its centre.
void Paste(PIX* page, PIX* picture, int x, int y, double degrees) {
    PIX* turned = std::abs(degrees) > 1e-6
                      ? pixRotate(picture, static_cast<float>(degrees * M_PI / 180),
                                  L_ROTATE_SAMPLING, L_BRING_IN_WHITE, 0, 0)
                      : pixClone(picture);
    const int dx = (pixGetWidth(turned) - pixGetWidth(picture)) / 2;
    const int dy = (pixGetHeight(turned) - pixGetHeight(picture)) / 2;
    pixRasterop(page, x - dx, y - dy, pixGetWidth(turned), pixGetHeight(turned), PIX_SRC | PIX_DST,
                turned, 0, 0);
    pixDestroy(&turned);
}

std::string TempName(const char* extension) {
    static int counter = 0;
    return "/tmp/kerftest-" + std::to_string(getpid()) + "-" + std::to_string(++counter) +
           extension;
}

} // namespace

CTestPage::CTestPage(double widthInches, double heightInches, int dpi)
    : m_data(std::make_unique<CData>()), m_dpi(dpi) {
    m_data->Pix = pixCreate(Px(widthInches, dpi), Px(heightInches, dpi), 1);
    pixSetResolution(m_data->Pix, dpi, dpi);
}

CTestPage::~CTestPage() = default;
CTestPage::CTestPage(CTestPage&& other) noexcept = default;

bool CTestPage::AddBarcode(int symbology, const std::string& text, double x, double y,
                           double module, double degrees) {
    const std::string png = TempName(".png");
    // Scale 0.5 gives one pixel a module; the page's module size comes from
    // replicating pixels, so the bars stay crisp.
    const std::string command = "zint --notext --scale=0.5 -b " + std::to_string(symbology) +
                                " -o '" + png + "' -d '" + text + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    PIX* read = pixRead(png.c_str());
    std::remove(png.c_str());
    if (!read)
        return false;
    PIX* bits = pixConvertTo1(read, 128);
    pixDestroy(&read);
    const int factor = std::max(1, Px(module, m_dpi));
    PIX* big = pixExpandReplicate(bits, factor);
    pixDestroy(&bits);
    Paste(m_data->Pix, big, Px(x, m_dpi), Px(y, m_dpi), degrees);
    pixDestroy(&big);
    return true;
}

void CTestPage::AddPatchCode(char code, double x, double y, double length, bool horizontal,
                             double degrees) {
    static const struct {
        char Code;
        const char* Bars;
    } codes[] = {{'1', "WWNN"}, {'2', "WNNW"}, {'3', "WNWN"},
                 {'4', "NWWN"}, {'6', "NNWW"}, {'T', "NWNW"}};
    const char* bars = nullptr;
    for (const auto& c : codes)
        if (c.Code == code)
            bars = c.Bars;
    if (!bars)
        throw std::invalid_argument("patch code");
    const int narrow = Px(0.08, m_dpi), wide = Px(0.2, m_dpi), len = Px(length, m_dpi);
    const int across = 2 * wide + 2 * narrow + 3 * narrow;
    PIX* patch = horizontal ? pixCreate(len, across, 1) : pixCreate(across, len, 1);
    int pos = 0;
    for (int i = 0; i < 4; ++i) {
        const int w = bars[i] == 'W' ? wide : narrow;
        if (horizontal)
            pixRasterop(patch, 0, pos, len, w, PIX_SET, nullptr, 0, 0);
        else
            pixRasterop(patch, pos, 0, w, len, PIX_SET, nullptr, 0, 0);
        pos += w + narrow;
    }
    Paste(m_data->Pix, patch, Px(x, m_dpi), Px(y, m_dpi), degrees);
    pixDestroy(&patch);
}

void CTestPage::AddRect(double x, double y, double width, double height) {
    pixRasterop(m_data->Pix, Px(x, m_dpi), Px(y, m_dpi), Px(width, m_dpi), Px(height, m_dpi),
                PIX_SET, nullptr, 0, 0);
}

void CTestPage::AddDisc(double cx, double cy, double diameter, bool ring) {
    const double r = diameter * m_dpi / 2;
    const int x0 = Px(cx, m_dpi), y0 = Px(cy, m_dpi);
    const int extent = static_cast<int>(r) + 1;
    for (int dy = -extent; dy <= extent; ++dy)
        for (int dx = -extent; dx <= extent; ++dx) {
            const double d = std::sqrt(double(dx * dx + dy * dy));
            if (d <= r && (!ring || d >= r - 2))
                pixSetPixel(m_data->Pix, x0 + dx, y0 + dy, 1);
        }
}

void CTestPage::AddStroke(const std::vector<CPoint>& points, int thickness, double dropout,
                          unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    const int w = pixGetWidth(m_data->Pix), h = pixGetHeight(m_data->Pix);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const double x0 = points[i].X * m_dpi, y0 = points[i].Y * m_dpi;
        const double x1 = points[i + 1].X * m_dpi, y1 = points[i + 1].Y * m_dpi;
        const int steps = std::max(1, static_cast<int>(std::hypot(x1 - x0, y1 - y0)));
        for (int s = 0; s <= steps; ++s) {
            if (unit(random) < dropout)
                continue;
            const int x = static_cast<int>(x0 + (x1 - x0) * s / steps);
            const int y = static_cast<int>(y0 + (y1 - y0) * s / steps);
            for (int ty = 0; ty < thickness; ++ty)
                for (int tx = 0; tx < thickness; ++tx)
                    if (x + tx < w && y + ty < h)
                        pixSetPixel(m_data->Pix, x + tx, y + ty, 1);
        }
    }
}

void CTestPage::AddTextLine(double x, double y, int words, unsigned seed) {
    std::mt19937 random(seed);
    const int xHeight = Px(0.07, m_dpi), stem = std::max(1, Px(0.012, m_dpi));
    const int letter = Px(0.06, m_dpi), gap = std::max(1, Px(0.012, m_dpi));
    int px = Px(x, m_dpi);
    const int py = Px(y, m_dpi);
    for (int word = 0; word < words; ++word) {
        const int letters = 2 + static_cast<int>(random() % 7);
        for (int l = 0; l < letters; ++l) {
            // A letter as two stems and a bowl: enough ink, gaps between.
            const int top = (random() % 3 == 0) ? py - xHeight / 2 : py;
            pixRasterop(m_data->Pix, px, top, stem, py + xHeight - top, PIX_SET, nullptr, 0, 0);
            pixRasterop(m_data->Pix, px + letter - stem, py, stem, xHeight, PIX_SET, nullptr, 0, 0);
            pixRasterop(m_data->Pix, px, py, letter, stem, PIX_SET, nullptr, 0, 0);
            px += letter + gap;
        }
        px += Px(0.07, m_dpi);
    }
}

void CTestPage::AddSpecks(int count, int maxSize, unsigned seed) {
    std::mt19937 random(seed);
    const int w = pixGetWidth(m_data->Pix), h = pixGetHeight(m_data->Pix);
    for (int i = 0; i < count; ++i) {
        const int size = 1 + static_cast<int>(random() % maxSize);
        const int x = static_cast<int>(random() % (w - size)),
                  y = static_cast<int>(random() % (h - size));
        pixRasterop(m_data->Pix, x, y, size, size, PIX_SET, nullptr, 0, 0);
    }
}

void CTestPage::AddEdgeShadow(int side, double width, unsigned seed) {
    std::mt19937 random(seed);
    const int w = pixGetWidth(m_data->Pix), h = pixGetHeight(m_data->Pix);
    const int band = Px(width, m_dpi);
    const int length = side == 0 || side == 2 ? h : w;
    for (int i = 0; i < length; ++i) {
        const int depth = std::max(1, band - static_cast<int>(random() % std::max(1, band / 2)));
        switch (side) {
        case 0:
            pixRasterop(m_data->Pix, 0, i, depth, 1, PIX_SET, nullptr, 0, 0);
            break;
        case 1:
            pixRasterop(m_data->Pix, i, 0, 1, depth, PIX_SET, nullptr, 0, 0);
            break;
        case 2:
            pixRasterop(m_data->Pix, w - depth, i, depth, 1, PIX_SET, nullptr, 0, 0);
            break;
        default:
            pixRasterop(m_data->Pix, i, h - depth, 1, depth, PIX_SET, nullptr, 0, 0);
            break;
        }
    }
}

void CTestPage::Write(const std::string& path) const {
    const bool png = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
    if (pixWrite(path.c_str(), m_data->Pix, png ? IFF_PNG : IFF_TIFF_G4) != 0)
        throw std::runtime_error("cannot write " + path);
}

VObj::CPtr<Image::IImage> CTestPage::Load(const std::string& folder) const {
    Image::RegisterImagingObjects();
    const std::string path = folder + "/page-" + std::to_string(getpid()) + ".tif";
    Write(path);
    auto services = VObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
    VObj::CPtr<Image::IImage> image = services->LoadImage(VObj::CUnicodeString::FromUtf8(path));
    std::remove(path.c_str());
    return image;
}

} // namespace KerfTest
