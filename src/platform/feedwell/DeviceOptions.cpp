/*
 * Translates between SANE's option descriptors and the CDeviceOption model, and writes checked
 * values back to an open device. A read takes the fixed part from Describe and the current value
 * from ReadValue. A write finds the option again by name, builds the same model from the device's
 * present state, tests the wanted value against it and only then converts it for SANE. The number
 * and text setters just prepare a wanted option and leave check and write to SetDeviceOption. The
 * public functions that call SANE take SaneCallLock; the local helpers rely on it being held.
 */
#include "platform/feedwell/DeviceOptions.h"

#include "platform/feedwell/SaneLibrary.h"

#include <sane/sane.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Feedwell {

namespace {

// Half of one fixed-point step of 1/65536, so a number that was rounded to a SANE word still
// matches the limit or list entry it stands for.
constexpr double FixedTolerance = 0.5 / 65536.0;

int32_t TypeOf(SANE_Value_Type type) {
    switch (type) {
    case SANE_TYPE_BOOL:
        return otBool;
    case SANE_TYPE_INT:
        return otInt;
    case SANE_TYPE_FIXED:
        return otFixed;
    case SANE_TYPE_STRING:
        return otString;
    case SANE_TYPE_BUTTON:
        return otButton;
    // Group headings land here, and so does a type not named above; FitsOption refuses to set
    // either.
    default:
        return otGroup;
    }
}

int32_t UnitOf(SANE_Unit unit) {
    switch (unit) {
    case SANE_UNIT_PIXEL:
        return ouPixel;
    case SANE_UNIT_BIT:
        return ouBit;
    case SANE_UNIT_MM:
        return ouMillimetre;
    case SANE_UNIT_DPI:
        return ouDpi;
    case SANE_UNIT_PERCENT:
        return ouPercent;
    case SANE_UNIT_MICROSECOND:
        return ouMicrosecond;
    default:
        return ouNone;
    }
}

double WordToNumber(SANE_Word word, bool fixed) {
    return fixed ? SANE_UNFIX(word) : static_cast<double>(word);
}

// Rounds to the nearest step: 0.1 * 65536 is 6553.6 and becomes 6554, where a plain cast would
// give 6553.
SANE_Word NumberToWord(double value, bool fixed) {
    return fixed ? static_cast<SANE_Word>(std::lround(value * 65536.0))
                 : static_cast<SANE_Word>(std::lround(value));
}

VObj::CUnicodeString Text(const char* s) {
    return s ? VObj::CUnicodeString::FromUtf8(s) : VObj::CUnicodeString();
}

// Leaves Numbers and Text empty for ReadValue to fill. When the constraint pointer is null,
// Constraint stays ocNone and the option counts as unconstrained.
CDeviceOption Describe(const SANE_Option_Descriptor& d) {
    CDeviceOption o;
    o.Name = Text(d.name);
    o.Title = Text(d.title);
    o.Description = Text(d.desc);
    o.Type = TypeOf(d.type);
    o.Unit = UnitOf(d.unit);
    o.Settable = SANE_OPTION_IS_SETTABLE(d.cap) && !(d.cap & SANE_CAP_HARD_SELECT);
    o.Active = SANE_OPTION_IS_ACTIVE(d.cap);
    o.Advanced = (d.cap & SANE_CAP_ADVANCED) != 0;
    // Limits and list entries are encoded like the value itself, so the option's type decides how
    // they are converted.
    const bool fixed = d.type == SANE_TYPE_FIXED;
    switch (d.constraint_type) {
    case SANE_CONSTRAINT_RANGE:
        if (d.constraint.range) {
            o.Constraint = ocRange;
            o.RangeMin = WordToNumber(d.constraint.range->min, fixed);
            o.RangeMax = WordToNumber(d.constraint.range->max, fixed);
            o.RangeQuant = WordToNumber(d.constraint.range->quant, fixed);
        }
        break;
    case SANE_CONSTRAINT_WORD_LIST:
        if (d.constraint.word_list) {
            o.Constraint = ocNumberList;
            // The first word is the number of entries that follow: {3, 100, 200, 300} gives 100,
            // 200 and 300.
            for (SANE_Int i = 1; i <= d.constraint.word_list[0]; ++i)
                o.NumberList.push_back(WordToNumber(d.constraint.word_list[i], fixed));
        }
        break;
    case SANE_CONSTRAINT_STRING_LIST:
        if (d.constraint.string_list) {
            o.Constraint = ocStringList;
            // This list carries no count; a null pointer ends it.
            for (const SANE_String_Const* s = d.constraint.string_list; *s; ++s)
                o.StringList.push_back(Text(*s));
        }
        break;
    default:
        break;
    }
    return o;
}

// An inactive, undetectable or failing option keeps its value empty and raises nothing. For
// numeric options that also blocks setting, because FitsOption needs the current count of numbers.
void ReadValue(SANE_Handle handle, SANE_Int index, const SANE_Option_Descriptor& d,
               CDeviceOption& o) {
    if (!o.Active || !(d.cap & SANE_CAP_SOFT_DETECT) || d.size <= 0)
        return;
    if (d.type == SANE_TYPE_STRING) {
        // One byte more than the device may fill, so c_str() finds a terminator even when the text
        // takes the whole size.
        std::string buffer(static_cast<size_t>(d.size) + 1, '\0');
        if (sane_control_option(handle, index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) ==
            SANE_STATUS_GOOD)
            o.Text = VObj::CUnicodeString::FromUtf8(buffer.c_str());
        return;
    }
    if (d.type != SANE_TYPE_BOOL && d.type != SANE_TYPE_INT && d.type != SANE_TYPE_FIXED)
        return;
    // The size is in bytes: with four-byte words, 4 is a single value and 1024 an array of 256.
    std::vector<SANE_Word> words(static_cast<size_t>(d.size) / sizeof(SANE_Word));
    if (words.empty() || sane_control_option(handle, index, SANE_ACTION_GET_VALUE, words.data(),
                                             nullptr) != SANE_STATUS_GOOD)
        return;
    for (SANE_Word w : words)
        o.Numbers.push_back(WordToNumber(w, d.type == SANE_TYPE_FIXED));
}

// The option of the name as the device describes it now, with its index.
const SANE_Option_Descriptor* FindDescriptor(SANE_Handle handle, std::string_view name,
                                             SANE_Int& index) {
    SANE_Int count = 0;
    if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return nullptr;
    // Option 0 holds the number of options and counts itself, so a count of 5 means indexes 1 to
    // 4.
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
        if (d && d->name && name == d->name) {
            // The descriptor belongs to the SANE backend; callers finish with it before they
            // release the lock.
            index = i;
            return d;
        }
    }
    return nullptr;
}

} // namespace

bool FitsNumber(const CDeviceOption& device, double v) {
    if (!std::isfinite(v))
        return false;
    // Whole numbers are exact in a double and need no tolerance.
    const double tolerance = device.Type == otFixed ? FixedTolerance : 0.0;
    if (device.Type == otBool)
        return v == 0 || v == 1;
    if (device.Type == otInt && v != std::floor(v))
        return false;
    switch (device.Constraint) {
    case ocRange: {
        if (v < device.RangeMin - tolerance || v > device.RangeMax + tolerance)
            return false;
        if (device.RangeQuant <= 0)
            return true;
        // Measures the distance to the nearest step. With minimum 50 and quant 25, 110 is 2.4
        // steps, 0.4 * 25 = 10 away from 100, and is refused; 125 is exactly 3 steps and fits. The
        // extra 1e-9 absorbs the error of the division.
        const double steps = (v - device.RangeMin) / device.RangeQuant;
        return std::fabs(steps - std::round(steps)) * device.RangeQuant <= tolerance + 1e-9;
    }
    case ocNumberList:
        for (double allowed : device.NumberList)
            if (std::fabs(allowed - v) <= tolerance)
                return true;
        return false;
    default:
        return true;
    }
}

std::vector<CDeviceOption> ReadDeviceOptions(void* handle) {
    std::lock_guard lock(SaneCallLock());
    std::vector<CDeviceOption> options;
    SANE_Int count = 0;
    if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return options;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
        // Skipped entries make positions in the result differ from SANE indexes, so options are
        // looked up by name.
        if (!d)
            continue;
        CDeviceOption o = Describe(*d);
        ReadValue(handle, i, *d, o);
        options.push_back(std::move(o));
    }
    return options;
}

// Settable, Active and the constraint are taken from the device's side; the wanted option
// contributes only its type and value.
bool FitsOption(const CDeviceOption& device, const CDeviceOption& wanted) {
    if (!device.Settable || !device.Active || device.Type != wanted.Type)
        return false;
    if (device.Type == otString)
        return device.Constraint != ocStringList ||
               std::find(device.StringList.begin(), device.StringList.end(), wanted.Text) !=
                   device.StringList.end();
    if (device.Type != otBool && device.Type != otInt && device.Type != otFixed)
        return false;
    // An array option is replaced as a whole: 256 current numbers need 256 wanted ones.
    if (wanted.Numbers.empty() || wanted.Numbers.size() != device.Numbers.size())
        return false;
    for (double v : wanted.Numbers)
        if (!FitsNumber(device, v))
            return false;
    return true;
}

// In a range from 50 to 600 with quant 25, 110 is 2.4 steps above the minimum, rounds to 2 and
// gives 100; 700 is first clamped to 600.
double NearestAllowedNumber(const CDeviceOption& device, double value) {
    if (device.Constraint == ocRange) {
        double v = std::clamp(value, device.RangeMin, device.RangeMax);
        if (device.RangeQuant > 0)
            v = device.RangeMin +
                std::round((v - device.RangeMin) / device.RangeQuant) * device.RangeQuant;
        return std::min(v, device.RangeMax);
    }
    if (device.Constraint == ocNumberList && !device.NumberList.empty()) {
        double best = device.NumberList.front();
        // The strict comparison keeps the earlier entry on a tie: 150 in the list 100, 200 gives
        // 100.
        for (double allowed : device.NumberList)
            if (std::fabs(allowed - value) < std::fabs(best - value))
                best = allowed;
        return best;
    }
    // Without a constraint only the fraction matters, as FitsNumber refuses one for otInt.
    return device.Type == otFixed ? value : std::round(value);
}

// The result points into the caller's vector and is valid only until that vector changes or goes
// away.
const CDeviceOption* FindOption(const std::vector<CDeviceOption>& options, std::string_view name) {
    const VObj::CUnicodeString wanted = VObj::CUnicodeString::FromUtf8(name);
    for (const CDeviceOption& o : options)
        if (o.Name == wanted)
            return &o;
    return nullptr;
}

bool SetDeviceOption(void* handle, const CDeviceOption& wanted,
                     const VObj::CUnicodeString& sourceName) {
    // Held over lookup, check and write, so the option that was checked is the one that is set.
    std::lock_guard lock(SaneCallLock());
    SANE_Int index = 0;
    const std::string name = wanted.Name.ToUtf8();
    const SANE_Option_Descriptor* d = FindDescriptor(handle, name, index);
    if (!d)
        return false;
    CDeviceOption device = Describe(*d);
    ReadValue(handle, index, *d, device);
    if (!FitsOption(device, wanted))
        return false;
    SANE_Status status;
    SANE_Int info = 0;
    if (d->type == SANE_TYPE_STRING) {
        std::string text = wanted.Text.ToUtf8();
        // The terminator must fit too: a size of 8 takes seven bytes of UTF-8 text.
        if (text.size() + 1 > static_cast<size_t>(d->size))
            return false;
        // Padded to the full option size, because a backend may write the value it really chose
        // back into this buffer.
        text.resize(static_cast<size_t>(d->size), '\0');
        status = sane_control_option(handle, index, SANE_ACTION_SET_VALUE, text.data(), &info);
    } else {
        // SANE takes no length here and relies on the option's size; FitsOption has already
        // matched the count to the device's.
        std::vector<SANE_Word> words;
        for (double v : wanted.Numbers)
            words.push_back(NumberToWord(v, d->type == SANE_TYPE_FIXED));
        status = sane_control_option(handle, index, SANE_ACTION_SET_VALUE, words.data(), &info);
    }
    if (status != SANE_STATUS_GOOD)
        RaiseSaneStatus(status, sourceName);
    return true;
}

bool SetDeviceNumber(void* handle, std::string_view name, double value,
                     const VObj::CUnicodeString& sourceName) {
    // The inner scope releases the lock before SetDeviceOption takes it again. That call describes
    // the option afresh, so a change in between is still checked.
    CDeviceOption device;
    {
        std::lock_guard lock(SaneCallLock());
        SANE_Int index = 0;
        const SANE_Option_Descriptor* d = FindDescriptor(handle, name, index);
        if (!d)
            return false;
        device = Describe(*d);
        ReadValue(handle, index, *d, device);
    }
    // Turns away arrays, texts, headings and options whose value could not be read.
    if (device.Numbers.size() != 1)
        return false;
    // Copying the device's option makes name and type match by construction; only the number
    // differs.
    CDeviceOption wanted = device;
    wanted.Numbers = {NearestAllowedNumber(device, value)};
    return SetDeviceOption(handle, wanted, sourceName);
}

bool SetDeviceText(void* handle, std::string_view name, const VObj::CUnicodeString& text,
                   const VObj::CUnicodeString& sourceName) {
    // Fills just the fields that SetDeviceOption and FitsOption read from the wanted side.
    CDeviceOption wanted;
    wanted.Name = VObj::CUnicodeString::FromUtf8(name);
    wanted.Type = otString;
    wanted.Text = text;
    return SetDeviceOption(handle, wanted, sourceName);
}

} // namespace Feedwell
