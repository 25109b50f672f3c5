// Capabilities and settings against option models written out by hand.
#include "platform/feedwell/OptionMapping.h"
#include "platform/feedwell/DeviceOptions.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Feedwell;

namespace {

// Both flags are set because an inactive or read-only option is refused. Tests that need such an
// option clear one of them.
CDeviceOption Option(const char* name, int32_t type, int32_t unit = ouNone) {
    CDeviceOption o;
    o.Name = name;
    o.Type = type;
    o.Unit = unit;
    o.Settable = o.Active = true;
    return o;
}

// A quant of 0 means that there are no steps, so every value between the bounds is allowed.
CDeviceOption Range(const char* name, int32_t type, int32_t unit, double min, double max,
                    double quant, double value) {
    CDeviceOption o = Option(name, type, unit);
    o.Constraint = ocRange;
    o.RangeMin = min;
    o.RangeMax = max;
    o.RangeQuant = quant;
    o.Numbers = {value};
    return o;
}

CDeviceOption Strings(const char* name, std::vector<VObj::CUnicodeString> values,
                      const char16_t* value) {
    CDeviceOption o = Option(name, otString);
    o.Constraint = ocStringList;
    o.StringList = std::move(values);
    o.Text = value;
    return o;
}

// A sheet-fed duplex scanner with line art and a word list of resolutions.
std::vector<CDeviceOption> DuplexScanner() {
    // The current values count as well as the constraints: ReadCurrentSettings gives back the 200
    // dpi, Gray and ADF Front set here.
    CDeviceOption resolution = Option("resolution", otInt, ouDpi);
    resolution.Constraint = ocNumberList;
    resolution.NumberList = {150, 200, 300, 600};
    resolution.Numbers = {200};
    return {Strings("mode", {u"Lineart", u"Gray", u"Color"}, u"Gray"),
            resolution,
            Strings("source", {u"ADF Front", u"ADF Duplex"}, u"ADF Front"),
            Range("tl-x", otFixed, ouMillimetre, 0, 215.9, 0, 0),
            Range("tl-y", otFixed, ouMillimetre, 0, 355.6, 0, 0),
            Range("br-x", otFixed, ouMillimetre, 0, 215.9, 0, 215.9),
            Range("br-y", otFixed, ouMillimetre, 0, 355.6, 0, 355.6),
            Range("brightness", otInt, ouNone, -127, 127, 1, 0)};
}

const CDeviceOption* Find(const std::vector<CDeviceOption>& list, const char* name) {
    return FindOption(list, name);
}

} // namespace

TEST(OptionMappingTest, FitsNumber_Constraints_Table) {
    CDeviceOption list = Option("n", otInt);
    list.Constraint = ocNumberList;
    list.NumberList = {75, 150};
    // Steps count from the minimum, so 4, 6 and 8 fit and 7 does not. NaN needs a row of its own
    // because it compares false with both bounds, and a test for being below or above them would
    // let it pass.
    const struct {
        CDeviceOption Device;
        double Value;
        bool Fits;
    } cases[] = {
        {Range("r", otInt, ouDpi, 4, 192, 2, 4), 6, true},
        {Range("r", otInt, ouDpi, 4, 192, 2, 4), 7, false},   // off the steps
        {Range("r", otInt, ouDpi, 4, 192, 2, 4), 194, false}, // above the range
        {Range("r", otInt, ouDpi, 4, 192, 2, 4), 6.5, false}, // an int takes no fraction
        {Range("f", otFixed, ouMillimetre, 0, 200, 0, 0), 123.25, true},
        {Range("f", otFixed, ouMillimetre, 0, 200, 0, 0), std::nan(""), false},
        {list, 150, true},
        {list, 100, false},
        {Option("b", otBool), 1, true},
        {Option("b", otBool), 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitsNumber(c.Device, c.Value), c.Fits)
            << c.Device.Name.ToUtf8() << " " << c.Value;
}

TEST(OptionMappingTest, FitsOption_InactiveReadOnlyOrOtherString_Refused) {
    CDeviceOption mode = Strings("mode", {u"Gray", u"Color"}, u"Gray");
    CDeviceOption wanted = mode;
    wanted.Text = u"Color";
    EXPECT_TRUE(FitsOption(mode, wanted));
    wanted.Text = u"Lineart";
    EXPECT_FALSE(FitsOption(mode, wanted));
    // The allowed text is put back first, so that each later refusal has a single cause: the
    // inactive option, then the read-only one.
    wanted.Text = u"Color";
    mode.Active = false;
    EXPECT_FALSE(FitsOption(mode, wanted));
    mode.Active = true;
    mode.Settable = false;
    EXPECT_FALSE(FitsOption(mode, wanted));
}

TEST(OptionMappingTest, ReadCapabilities_DuplexScanner_FeederOnlyWithDuplexAndSizes) {
    const CCapabilityData c = ReadCapabilities(DuplexScanner());
    EXPECT_TRUE(c.OwnDialogUsable);
    EXPECT_EQ(c.Resolutions, (std::vector<int32_t>{150, 200, 300, 600}));
    EXPECT_EQ(c.ColorModes, (std::vector<int32_t>{cmBlackWhite, cmGray, cmColor}));
    // A brightness option offers the manual mode beside the default.
    EXPECT_EQ(c.BrightnessModes, (std::vector<int32_t>{bmDefault, bmManual}));
    EXPECT_TRUE(c.Feeder);
    EXPECT_TRUE(c.Duplex);
    // Both source names belong to a feeder, so no flatbed is reported.
    EXPECT_FALSE(c.Flatbed);
    // The area limits are in millimetres and the size in thousandths of an inch: 215.9 / 25.4 is
    // 8.5 inches, so 8500, and 355.6 / 25.4 is 14, so 14000.
    EXPECT_EQ(c.MaxPageSize, (VObj::CSize{8500, 14000}));
    // Legal (4) fits exactly, A4 (16) is narrower, A3 (15) is too wide.
    EXPECT_NE(std::find(c.PaperTypes.begin(), c.PaperTypes.end(), 4), c.PaperTypes.end());
    EXPECT_NE(std::find(c.PaperTypes.begin(), c.PaperTypes.end(), 16), c.PaperTypes.end());
    EXPECT_EQ(std::find(c.PaperTypes.begin(), c.PaperTypes.end(), 15), c.PaperTypes.end());
}

TEST(OptionMappingTest, ReadCapabilities_NoResolution_OnlyTheDriversInterface) {
    const CCapabilityData c = ReadCapabilities({Strings("mode", {u"Color"}, u"Color")});
    EXPECT_FALSE(c.OwnDialogUsable);
    EXPECT_FALSE(c.Preview);
    // Without a source option the device counts as a flatbed. Without area options there is no
    // size to compare papers with, so PaperTypeNone is the only type left.
    EXPECT_TRUE(c.Flatbed);
    EXPECT_EQ(c.PaperTypes, (std::vector<int32_t>{PaperTypeNone}));
}

TEST(OptionMappingTest, MapSettings_DuplexBlackWhiteManualBrightness_OptionValues) {
    const std::vector<CDeviceOption> options = DuplexScanner();
    const CCapabilityData caps = ReadCapabilities(options);
    CScanSourceSettings s;
    s.SetColorMode(cmBlackWhite);
    // Not in the device's list: 300 is 10 away and 200 is 90 away, so 300 is chosen.
    s.SetResolution(290);
    s.SetUseFeeder(true);
    s.SetMultiPageOptions({true, 0, 0});
    s.SetPaperType(PaperTypeCustom);
    // Left, top, right and bottom in thousandths of an inch. The right edge of 5000 is 5 inches,
    // or 127.0 mm.
    s.SetPageRect(VObj::CRect(1000, 2000, 5000, 8000));
    s.SetBrightness({bmManual, 500});
    const std::vector<CDeviceOption> mapped = MapSettings(options, caps, s);
    EXPECT_EQ(Find(mapped, "source")->Text, u"ADF Duplex");
    EXPECT_EQ(Find(mapped, "mode")->Text, u"Lineart");
    EXPECT_EQ(Find(mapped, "resolution")->Numbers[0], 300); // the nearest in the list
    EXPECT_NEAR(Find(mapped, "tl-x")->Numbers[0], 25.4, 1e-9);
    EXPECT_NEAR(Find(mapped, "tl-y")->Numbers[0], 50.8, 1e-9);
    EXPECT_NEAR(Find(mapped, "br-x")->Numbers[0], 127.0, 1e-9);
    EXPECT_NEAR(Find(mapped, "br-y")->Numbers[0], 203.2, 1e-9);
    // The setting runs from -1000 to 1000, so 500 lies at 0.75 of the way: -127 + 0.75 * 254 is
    // 63.5, rounded to 64.
    EXPECT_EQ(Find(mapped, "brightness")->Numbers[0], 64); // three quarters of -127..127
    // The order matters because setting one SANE option can change the values and limits of
    // others.
    EXPECT_EQ(mapped.front().Name, u"source");             // before the mode and the area
}

TEST(OptionMappingTest, MapSettings_BlackWhiteWithoutLineArt_OneBitGrey) {
    CDeviceOption depth = Option("depth", otInt, ouBit);
    depth.Constraint = ocNumberList;
    depth.NumberList = {1, 8, 16};
    depth.Numbers = {8};
    const std::vector<CDeviceOption> options = {Strings("mode", {u"Gray", u"Color"}, u"Color"),
                                                depth};
    CScanSourceSettings s;
    s.SetColorMode(cmBlackWhite);
    const std::vector<CDeviceOption> mapped = MapSettings(options, ReadCapabilities(options), s);
    // With no line art mode, black and white is made from Gray at a depth of 1 bit.
    EXPECT_EQ(Find(mapped, "mode")->Text, u"Gray");
    EXPECT_EQ(Find(mapped, "depth")->Numbers[0], 1);
    s.SetColorMode(cmGray);
    // Grey takes 8 bits although the device also offers 16. Find points into the temporary list,
    // which lives until the end of this statement, so the pointer must not be kept.
    EXPECT_EQ(Find(MapSettings(options, ReadCapabilities(options), s), "depth")->Numbers[0], 8);
}

TEST(OptionMappingTest, ReadCurrentSettings_DeviceAsSet_ItsValuesAndTheLargestPage) {
    const std::vector<CDeviceOption> options = DuplexScanner();
    const auto s = ReadCurrentSettings(options, ReadCapabilities(options));
    EXPECT_EQ(s->GetResolution(), 200);
    EXPECT_EQ(s->GetColorMode(), cmGray);
    EXPECT_EQ(s->GetPaperSource(), psFeeder);
    EXPECT_EQ(s->GetPaperType(), PaperTypeNone);
    // The rectangle is the area set on the device, which here is its full size, while the paper
    // type stays PaperTypeNone.
    EXPECT_EQ(s->GetPageRect(), VObj::CRect(0, 0, 8500, 14000));
    EXPECT_EQ(s->GetCompression(), cpNone);
}
