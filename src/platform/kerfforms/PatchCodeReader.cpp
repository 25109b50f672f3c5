#include "platform/kerfforms/PatchCodeReader.h"

#include "platform/kerfforms/KerfFormsInterfaces.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace KerfForms {

namespace {

// Wide bars as bits, first bar highest.
struct CPatchCode {
    unsigned WideBars;
    const char* Text;
};
const CPatchCode PatchCodes[] = {
    {0b1100, "PATCH1"}, {0b1001, "PATCH2"}, {0b1010, "PATCH3"},
    {0b0110, "PATCH4"}, {0b0011, "PATCH6"}, {0b0101, "PATCHT"},
};

constexpr double NarrowInches = 0.08;
// The bars must run on at least this far to count (a code is 0.8 inch and
// more long), which no text or table line does by chance.
constexpr double MinBarLengthInches = 0.4;
constexpr int32_t RowStep = 2;

struct CTrack {
    int Code;
    int32_t Start, End;  // across the bars
    int32_t First, Last; // along the bars
    int32_t Hits;
};

// The code whose bars start at runs[i], or -1.
int MatchAt(const std::vector<CRun>& runs, size_t i, int32_t width, double narrow) {
    if (i + 4 > runs.size())
        return -1;
    double spaces = 0;
    for (size_t k = i; k < i + 3; ++k)
        spaces += runs[k + 1].Start - runs[k].End;
    const double n = spaces / 3;
    if (n < 0.5 * narrow || n > 1.6 * narrow)
        return -1;
    for (size_t k = i; k < i + 3; ++k) {
        const double s = runs[k + 1].Start - runs[k].End;
        if (s < 0.5 * n || s > 1.7 * n)
            return -1;
    }
    const int32_t before = runs[i].Start - (i > 0 ? runs[i - 1].End : 0);
    const int32_t after = (i + 4 < runs.size() ? runs[i + 4].Start : width) - runs[i + 3].End;
    if (before < 1.5 * n || after < 1.5 * n)
        return -1;
    unsigned wide = 0;
    int wideCount = 0;
    for (size_t k = i; k < i + 4; ++k) {
        const double b = runs[k].End - runs[k].Start;
        wide <<= 1;
        if (b >= 1.8 * n && b <= 3.8 * n) {
            wide |= 1;
            ++wideCount;
        } else if (b < 0.5 * n || b > 1.6 * n) {
            return -1;
        }
    }
    if (wideCount != 2)
        return -1;
    for (int c = 0; c < static_cast<int>(std::size(PatchCodes)); ++c)
        if (PatchCodes[c].WideBars == wide)
            return c;
    return -1;
}

// Codes across the vertical bars of the picture, in its coordinates
// (x across, y along the bars).
std::vector<CTrack> FindTracks(PIX* pix, int32_t resolution) {
    const int32_t width = pixGetWidth(pix), height = pixGetHeight(pix);
    const double narrow = NarrowInches * resolution;
    std::vector<CTrack> tracks, done;
    std::vector<CRun> runs;
    const l_uint32* data = pixGetData(pix);
    const int32_t wpl = pixGetWpl(pix);
    for (int32_t y = 0; y < height; y += RowStep) {
        GetBlackRuns(data + static_cast<size_t>(y) * wpl, width, runs);
        for (size_t i = 0; i + 4 <= runs.size(); ++i) {
            const int code = MatchAt(runs, i, width, narrow);
            if (code < 0)
                continue;
            const int32_t start = runs[i].Start, end = runs[i + 3].End;
            auto track = std::find_if(tracks.begin(), tracks.end(), [&](const CTrack& t) {
                return t.Code == code && std::abs(t.Start - start) <= narrow &&
                       y - t.Last <= 4 * RowStep;
            });
            if (track == tracks.end())
                tracks.push_back({code, start, end, y, y, 1});
            else {
                track->Start = std::min(track->Start, start);
                track->End = std::max(track->End, end);
                track->Last = y;
                ++track->Hits;
            }
            i += 3;
        }
        // Tracks that ended move on, so the search stays short.
        for (auto t = tracks.begin(); t != tracks.end();) {
            if (y - t->Last > 4 * RowStep) {
                done.push_back(*t);
                t = tracks.erase(t);
            } else {
                ++t;
            }
        }
    }
    done.insert(done.end(), tracks.begin(), tracks.end());
    std::vector<CTrack> codes;
    for (const CTrack& t : done) {
        const int32_t length = t.Last - t.First;
        if (length >= MinBarLengthInches * resolution && t.Hits * RowStep >= 0.6 * length)
            codes.push_back(t);
    }
    return codes;
}

} // namespace

void ReadPatchCodes(const CReducedPage& reduced, std::vector<CFoundBarcode>& found) {
    const int32_t factor = reduced.Factor;
    const int32_t xres = static_cast<int32_t>(reduced.XResolution);
    const int32_t yres = static_cast<int32_t>(reduced.YResolution);
    const int32_t reducedWidth = pixGetWidth(reduced.Pix.get());

    for (const CTrack& t : FindTracks(reduced.Pix.get(), xres))
        found.push_back({PatchCodes[t.Code].Text, KerfBarcodes::btPatch,
                         VObj::CRect(t.Start * factor, t.First * factor, t.End * factor,
                                     (t.Last + 1) * factor)});
    // Horizontal bars: turned a quarter counter-clockwise, rows of the turned
    // picture run down the columns of the page.
    CPixOwner turned = CheckedPix(pixRotate90(reduced.Pix.get(), -1));
    for (const CTrack& t : FindTracks(turned.get(), yres)) {
        const int32_t left = reducedWidth - 1 - t.Last, right = reducedWidth - t.First;
        found.push_back(
            {PatchCodes[t.Code].Text, KerfBarcodes::btPatch,
             VObj::CRect(left * factor, t.Start * factor, right * factor, t.End * factor)});
    }
}

} // namespace KerfForms
