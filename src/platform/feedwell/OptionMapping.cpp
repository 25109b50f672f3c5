/*
 * Translates between the named options a scanner reports and the terms the station uses: colour
 * modes, paper sources, page sizes and resolutions. Options are found by name and their string
 * values recognised by words in them, so both directions lean on the same small tests at the top.
 * ReadCapabilities runs first, and its result is passed to MapSettings, which turns settings into
 * option values, and to ReadCurrentSettings, which goes the other way. The Current functions read
 * single facts back from a device's options. Nothing here touches a device or keeps state.
 */
#include "platform/feedwell/OptionMapping.h"

#include "platform/feedwell/DeviceOptions.h"
#include "platform/feedwell/PaperSizeTable.h"

#include <algorithm>
#include <cmath>

namespace Feedwell {

namespace {

constexpr double MmPerThousandthInch = 0.0254;
// Resolutions offered from a device that takes any value in a range.
constexpr int32_t StandardResolutions[] = {50,  75,  100, 150,  200,  240, 300,
                                           400, 600, 800, 1200, 2400, 4800};

// The part must be given in lower case, as just the text is lowered before the search.
bool Has(const VObj::CUnicodeString& text, const char16_t* part) {
    return text.Lower().Contains(part);
}

// The colour mode a value of the "mode" option stands for, -1 for none.
int32_t ModeOfValue(const VObj::CUnicodeString& value) {
    // The order decides for values holding several words: "Color Lineart" counts as black and
    // white because this test comes first.
    if (Has(value, u"lineart") || Has(value, u"binary") || Has(value, u"black"))
        return cmBlackWhite;
    if (Has(value, u"gray") || Has(value, u"grey"))
        return cmGray;
    if (Has(value, u"color") || Has(value, u"colour"))
        return cmColor;
    return -1;
}

// Device value names vary, so a word anywhere in the value is enough. "ADF Duplex" passes both
// this test and IsDuplexValue, while a plain "Duplex" passes just the other; callers that mean any
// feeder ask both.
bool IsFeederValue(const VObj::CUnicodeString& value) {
    return Has(value, u"adf") || Has(value, u"feeder");
}

bool IsDuplexValue(const VObj::CUnicodeString& value) {
    return Has(value, u"duplex");
}

bool IsFlatbedValue(const VObj::CUnicodeString& value) {
    return Has(value, u"flatbed") || Has(value, u"normal");
}

// The pointer leads into the caller's vector and holds as long as that vector is unchanged. An
// option that is missing, read-only or inactive gives null, so callers treat all three alike.
const CDeviceOption* Usable(const std::vector<CDeviceOption>& options, std::string_view name) {
    const CDeviceOption* o = FindOption(options, name);
    return o && o->Settable && o->Active ? o : nullptr;
}

bool TakesDepth(const std::vector<CDeviceOption>& options, double depth) {
    const CDeviceOption* o = Usable(options, "depth");
    if (!o || o->Numbers.size() != 1)
        return false;
    return FitsNumber(*o, depth);
}

// The "mode" value for a colour mode, empty when the device has none.
VObj::CUnicodeString ModeValueFor(const std::vector<CDeviceOption>& options, int32_t colorMode) {
    const CDeviceOption* mode = Usable(options, "mode");
    if (!mode)
        return {};
    // The first matching value in the device's own order wins. A device with "Gray" and "Color"
    // whose depth takes 1 answers "Gray" for black and white; MapSettings then has to set the
    // depth to 1 as well. The inner call asks for grey, so the recursion stops after one level.
    for (const VObj::CUnicodeString& value : mode->StringList)
        if (ModeOfValue(value) == colorMode)
            return value;
    // Black and white as one-bit grey where the device has no line-art mode.
    if (colorMode == cmBlackWhite && TakesDepth(options, 1))
        return ModeValueFor(options, cmGray);
    return {};
}

// Whole resolutions in ascending order without duplicates; ReadCurrentSettings relies on that
// order when two are equally near. An option with neither a list nor a range gives an empty
// result, which makes the own dialog unusable.
std::vector<int32_t> ReadResolutions(const CDeviceOption& o) {
    std::vector<int32_t> result;
    if (o.Constraint == ocNumberList) {
        for (double v : o.NumberList)
            if (v >= 1 && v == std::floor(v))
                result.push_back(static_cast<int32_t>(v));
    } else if (o.Constraint == ocRange) {
        for (int32_t v : StandardResolutions)
            if (FitsNumber(o, v))
                result.push_back(v);
        // A range that takes none of the standard values still offers its upper end, rounded down:
        // a maximum of 70.5 gives 70.
        if (result.empty() && o.RangeMax >= 1)
            result.push_back(static_cast<int32_t>(std::max(1.0, std::floor(o.RangeMax))));
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

// The scan area's range in millimetres: (min x, min y, max x, max y).
bool ReadArea(const std::vector<CDeviceOption>& options, double area[4]) {
    // The lower ends of the top left and the upper ends of the bottom right together span the
    // largest area. All four options must be ranges in millimetres, since the callers convert with
    // a fixed factor. On false the array may be partly filled and must not be read.
    const char* names[4] = {"tl-x", "tl-y", "br-x", "br-y"};
    for (int i = 0; i < 4; ++i) {
        const CDeviceOption* o = Usable(options, names[i]);
        if (!o || o->Constraint != ocRange || o->Unit != ouMillimetre)
            return false;
        area[i] = i < 2 ? o->RangeMin : o->RangeMax;
    }
    return area[2] > area[0] && area[3] > area[1];
}

// A copy of the device's option holding one number, moved to the nearest value its constraint
// allows, so a request between two steps is adjusted rather than refused.
CDeviceOption Wanted(const CDeviceOption& device, double value) {
    CDeviceOption wanted = device;
    wanted.Numbers = {NearestAllowedNumber(device, value)};
    return wanted;
}

} // namespace

// An unknown mode gives an empty list, so Scan finds no match for the chosen compression and keeps
// the default one.
std::vector<int32_t> CScanSourceCapabilities::GetCompressions(int32_t colorMode) const {
    switch (colorMode) {
    case cmBlackWhite:
        return {cpNone, cpGroup3, cpGroup4};
    case cmGray:
    case cmColor:
        return {cpNone, cpJpeg};
    default:
        return {};
    }
}

CCapabilityData ReadCapabilities(const std::vector<CDeviceOption>& options) {
    CCapabilityData c;
    if (const CDeviceOption* r = Usable(options, "resolution")) {
        c.Resolutions = ReadResolutions(*r);
        c.OwnDialogUsable = !c.Resolutions.empty();
        c.Preview = c.OwnDialogUsable;
    }
    // Asks through ModeValueFor, as MapSettings does, so a mode is offered exactly when a value
    // for it can be found, one-bit grey included.
    for (int32_t mode : {cmBlackWhite, cmGray, cmColor})
        if (!ModeValueFor(options, mode).IsEmpty())
            c.ColorModes.push_back(mode);
    // Manual brightness needs a range of some width, because MapSettings spreads the station's
    // scale over it.
    c.BrightnessModes = {bmDefault};
    if (const CDeviceOption* b = Usable(options, "brightness");
        b && b->Constraint == ocRange && b->RangeMax > b->RangeMin)
        c.BrightnessModes.push_back(bmManual);
    // The values "Flatbed", "ADF" and "ADF Duplex" set all three flags; a duplex value implies a
    // feeder. A device without a usable source option is taken for a flatbed.
    if (const CDeviceOption* s = Usable(options, "source")) {
        for (const VObj::CUnicodeString& value : s->StringList) {
            if (IsFeederValue(value) || IsDuplexValue(value))
                c.Feeder = true;
            if (IsDuplexValue(value))
                c.Duplex = true;
            if (IsFlatbedValue(value))
                c.Flatbed = true;
        }
    } else {
        c.Flatbed = true;
    }
    c.PaperTypes = {PaperTypeNone};
    double area[4];
    if (ReadArea(options, area)) {
        // Converted to thousandths of an inch and cut to whole numbers: an area of 216 by 300 mm
        // gives 8503 by 11811. That admits the 8500 by 11000 type but not 8500 by 14000. Without a
        // readable area the size keeps its default and PaperTypeNone is the sole type.
        c.MaxPageSize = {static_cast<int32_t>((area[2] - area[0]) / MmPerThousandthInch),
                         static_cast<int32_t>((area[3] - area[1]) / MmPerThousandthInch)};
        c.PaperTypes.push_back(PaperTypeCustom);
        for (int32_t type = FirstStandardPaperType; type <= LastStandardPaperType; ++type) {
            const VObj::CSize size = GetStandardPaperSize(type);
            if (size.cx <= c.MaxPageSize.cx && size.cy <= c.MaxPageSize.cy)
                c.PaperTypes.push_back(type);
        }
    }
    return c;
}

// Builds the list without setting anything; an option that is unusable or has no matching value is
// skipped, and the device keeps what it has there. The capabilities should come from the same
// device, since they decide whether feeder and duplex are honoured and how large a full page is.
std::vector<CDeviceOption> MapSettings(const std::vector<CDeviceOption>& options,
                                       const CCapabilityData& capabilities,
                                       const IScanSourceSettings& settings) {
    std::vector<CDeviceOption> result;
    if (const CDeviceOption* s = Usable(options, "source")) {
        const bool feeder = settings.GetPaperSource() == psFeeder && capabilities.Feeder;
        const bool duplex = feeder && settings.GetMultiPageOptions().Duplex && capabilities.Duplex;
        for (const VObj::CUnicodeString& value : s->StringList) {
            // With a feeder, the duplex wish must agree with the value: from "ADF" and "ADF
            // Duplex", single-sided picks the first and double-sided the second. Without one, the
            // first flatbed value is taken. The loop stops at the first match, so the source is
            // set at most once.
            const bool match = feeder ? IsDuplexValue(value) == duplex &&
                                            (IsFeederValue(value) || IsDuplexValue(value))
                                      : IsFlatbedValue(value);
            if (match) {
                CDeviceOption wanted = *s;
                wanted.Text = value;
                result.push_back(wanted);
                break;
            }
        }
    }
    const int32_t colorMode = settings.GetColorMode();
    if (colorMode != cmDefault) {
        const VObj::CUnicodeString modeValue = ModeValueFor(options, colorMode);
        if (!modeValue.IsEmpty()) {
            // Usable cannot be null here: ModeValueFor gives a value only when the mode option is
            // usable.
            CDeviceOption wanted = *Usable(options, "mode");
            wanted.Text = modeValue;
            result.push_back(wanted);
            // Black and white asks for depth 1, which is what makes a grey mode standing in for it
            // one-bit. Grey and colour ask for 8, so a depth of 1 set earlier does not linger.
            if (ModeOfValue(modeValue) != colorMode || colorMode == cmBlackWhite) {
                if (TakesDepth(options, 1))
                    result.push_back(Wanted(*Usable(options, "depth"), 1));
            } else if (TakesDepth(options, 8)) {
                result.push_back(Wanted(*Usable(options, "depth"), 8));
            }
        }
    }
    // A resolution of 0 or less leaves the device's own in place.
    if (settings.GetResolution() > 0)
        if (const CDeviceOption* r = Usable(options, "resolution"); r && r->Numbers.size() == 1)
            result.push_back(Wanted(*r, settings.GetResolution()));
    double area[4];
    if (ReadArea(options, area)) {
        VObj::CRect rect = settings.GetPageRect();
        // No paper type or an empty rectangle means the whole area.
        if (settings.GetPaperType() == PaperTypeNone || rect.IsEmpty())
            rect = VObj::CRect(0, 0, capabilities.MaxPageSize.cx, capabilities.MaxPageSize.cy);
        // The page rectangle counts from the corner of the scan area, so the area's minimum is
        // added: a right edge of 8500 lies 215.9 mm beyond it.
        const double mm[4] = {area[0] + rect.left * MmPerThousandthInch,
                              area[1] + rect.top * MmPerThousandthInch,
                              area[0] + rect.right * MmPerThousandthInch,
                              area[1] + rect.bottom * MmPerThousandthInch};
        // The bottom right first: a top left beyond the old bottom right
        // would otherwise be refused by some devices.
        const char* names[4] = {"br-x", "br-y", "tl-x", "tl-y"};
        // Pairs the names with the values in mm, which are stored top left first: "br-x" takes
        // mm[2].
        const int order[4] = {2, 3, 0, 1};
        for (int i = 0; i < 4; ++i)
            result.push_back(Wanted(*Usable(options, names[i]), mm[order[i]]));
    }
    if (const CDeviceOption* b = Usable(options, "brightness");
        b && b->Constraint == ocRange && b->Numbers.size() == 1) {
        const CBrightness brightness = settings.GetBrightness();
        if (brightness.Mode == bmManual) {
            // The value's place between the station's limits becomes the same place in the
            // device's range: halfway on a range of -100 to 100 gives 0. Clamping keeps the
            // fraction from 0 to 1.
            const double fraction =
                (std::clamp(brightness.Value, MinBrightness, MaxBrightness) - MinBrightness) /
                double(MaxBrightness - MinBrightness);
            result.push_back(Wanted(*b, b->RangeMin + fraction * (b->RangeMax - b->RangeMin)));
        }
    }
    return result;
}

VObj::CPtr<CScanSourceSettings> ReadCurrentSettings(const std::vector<CDeviceOption>& options,
                                                    const CCapabilityData& capabilities) {
    auto settings = VObj::MakeObject<CScanSourceSettings>();
    const int32_t resolution = CurrentResolution(options);
    if (resolution > 0 && !capabilities.Resolutions.empty()) {
        // The nearest offered resolution, as the device may stand at one that is not in the list.
        // A tie keeps the earlier, lower one: 250 between 200 and 300 gives 200.
        int32_t best = capabilities.Resolutions.front();
        for (int32_t r : capabilities.Resolutions)
            if (std::abs(r - resolution) < std::abs(best - resolution))
                best = r;
        settings->SetResolution(best);
    }
    const int32_t colorMode = CurrentColorMode(options);
    settings->SetColorMode(colorMode);
    settings->SetCompression(DefaultCompression(colorMode));
    settings->SetPaperType(PaperTypeNone);
    settings->SetPageRect(
        VObj::CRect(0, 0, capabilities.MaxPageSize.cx, capabilities.MaxPageSize.cy));
    // A device without a flatbed uses its feeder whatever its source value says.
    settings->SetUseFeeder(capabilities.Feeder &&
                           (IsFeederSelected(options) || !capabilities.Flatbed));
    return settings;
}

// The reverse of ModeValueFor: a grey mode at depth 1 is reported as black and white, so that
// compression is chosen for one-bit data.
int32_t CurrentColorMode(const std::vector<CDeviceOption>& options) {
    const CDeviceOption* mode = FindOption(options, "mode");
    if (!mode || mode->Text.IsEmpty())
        return cmDefault;
    const int32_t m = ModeOfValue(mode->Text);
    const CDeviceOption* depth = FindOption(options, "depth");
    if (m == cmGray && depth && depth->Active && depth->Numbers.size() == 1 &&
        depth->Numbers[0] == 1)
        return cmBlackWhite;
    return m < 0 ? cmDefault : m;
}

bool IsFeederSelected(const std::vector<CDeviceOption>& options) {
    const CDeviceOption* s = FindOption(options, "source");
    return s && s->Active && (IsFeederValue(s->Text) || IsDuplexValue(s->Text));
}

// Rounded to the nearest whole number, so 299.6 reads as 300. An option that does not hold exactly
// one number counts as having no resolution.
int32_t CurrentResolution(const std::vector<CDeviceOption>& options) {
    const CDeviceOption* r = FindOption(options, "resolution");
    if (!r || r->Numbers.size() != 1)
        return 0;
    return static_cast<int32_t>(std::lround(r->Numbers[0]));
}

// Both answers are in the GetCompressions list of their modes; an unknown mode gets no
// compression.
int32_t DefaultCompression(int32_t colorMode) {
    return colorMode == cmBlackWhite ? cpGroup4 : cpNone;
}

} // namespace Feedwell
