#pragma once

#include "intake/ImageAdder.h"
#include "intake/PageAnalysis.h"
#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/FileSystem.h"
#include "support/ImageBuilder.h"
#include "workspace/BatchType.h"
#include "workspace/WorkspaceFixture.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Page pictures for the adder's tests: white pages with black shapes, in
// the clear, made into images and written as files. Separator sheets and
// empty pages come from the analysis tests' generated pages (TestPages.h).
class CPagePicture {
public:
    CPagePicture(int32_t width, int32_t height, int32_t dpi = 100)
        : m_dpi(dpi), m_width(width), m_height(height),
          m_values(static_cast<size_t>(width) * static_cast<size_t>(height), 0) {}
    // An A4 sheet (portrait) at the resolution.
    static CPagePicture A4(int32_t dpi = 100) { return {dpi * 827 / 100, dpi * 1169 / 100, dpi}; }

    CPagePicture& Fill(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        for (int32_t y = std::max(0, top); y < std::min(bottom, m_height); ++y)
            for (int32_t x = std::max(0, left); x < std::min(right, m_width); ++x)
                m_values[static_cast<size_t>(y) * m_width + x] = 1;
        return *this;
    }
    // Lines of "text": rows of word blocks over the page, seeded.
    CPagePicture& Text(int lines, uint32_t seed = 1) {
        const int32_t unit = std::max(2, m_dpi / 25);
        uint32_t random = seed * 2654435761u + 7;
        for (int line = 0; line < lines; ++line) {
            const int32_t top = m_dpi + line * unit * 6;
            for (int32_t x = m_dpi; x < m_width - m_dpi;) {
                random = random * 1103515245u + 12345u;
                const int32_t word = unit * (2 + static_cast<int32_t>((random >> 16) % 6));
                Fill(x, top, std::min(x + word, m_width - m_dpi), top + unit * 3);
                x += word + unit * 2;
            }
        }
        return *this;
    }
    VObj::CPtr<Image::IImage> Image() const {
        return TestSupport::MakeImage(Image::ctBlackWhite, m_width, m_height, m_values, m_dpi,
                                      m_dpi);
    }

private:
    int32_t m_dpi;
    int32_t m_width;
    int32_t m_height;
    std::vector<uint32_t> m_values;
};

// Writes the images as one file of the format (TIFF and DCX take several
// pages) with the save mode.
void WriteImageFile(const VObj::CUnicodeString& path,
                    const std::vector<VObj::CPtr<Image::IImage>>& pages, Image::TFormatCode format,
                    int32_t saveMode);
// A Group 4 TIFF of one or more pages.
void WriteTiff(const VObj::CUnicodeString& path,
               const std::vector<VObj::CPtr<Image::IImage>>& pages);

// A workspace with a batch type "Scans" as the current type, the imaging
// and analysis objects registered, a folder of the operator's files, and
// the adder's sink and pump recorded. The sink records "Progress <done>
// <left>", "Finish" and "Ask <file name>"; its answers come from
// Answers (auAbort when none is left). The pump runs OnPump, if set,
// after counting.
class CImageAdderFixture : public CWorkspaceFixture,
                           public IPageProcessCallback,
                           public IPageProcessPump {
protected:
    void SetUp() override;

    CBatchType& Type() { return *m_type; }
    CSeparationOptions& Separation() { return m_type->SeparationOptions; }
    CImageProcessingOptions& Processing() { return m_type->ImageProcessingOptions; }
    // Path of a name in the operator's folder.
    VObj::CUnicodeString Source(const char* name) const;
    // A one-page text page (seeded) as a G4 TIFF in the operator's folder.
    VObj::CUnicodeString TextPageFile(const char* name, uint32_t seed = 1);

    std::unique_ptr<CImageAdder> MakeAdder(TAdderMode mode = adNewBatch,
                                           const VObj::CUnicodeString& sourceName = {});
    // Adds the files with a fresh adder of the mode, then deletes it.
    void Run(const std::vector<VObj::CUnicodeString>& files, bool move = false,
             TAdderMode mode = adNewBatch);
    // The sum of the lock counters of every item.
    int TotalLocks() const;
    // The tree with each document's barcode: "name{barcode}[#id ...]".
    std::string TreeWithBarcodes();

    // IPageProcessCallback.
    void OnProgress(int done, int remaining) override;
    void SetStatusText(const VObj::CUnicodeString& text) override;
    void OnFinish() override;
    int AskOnError(const VObj::CUnicodeString& text) override;
    // IPageProcessPump.
    void PumpMessagesAndIdle() override;

    std::vector<std::string> Calls;
    std::deque<int> Answers;
    std::function<void(const VObj::CUnicodeString&)> OnAsk;
    std::function<void()> OnPump;
    int Pumps = 0;
    CImageAdder* Running = nullptr;
    TestSupport::CTempFolder Operator;

private:
    CBatchType* m_type = nullptr;
};
