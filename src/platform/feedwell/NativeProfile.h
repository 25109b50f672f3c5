#pragma once

#include "platform/feedwell/FeedwellInterfaces.h"

#include <vector>

// The native profile of a device: a dump of its settable options with
// their values (a tag, the version, the options by name, type and value).
// Applied back to a device only where each value still fits the option's
// constraint (DeviceOptions.h, FitsOption).
namespace Feedwell {

// Writes the settable, active options that hold a value; atomic, 0600.
void WriteNativeProfile(const VObj::CUnicodeString& path,
                        const std::vector<CDeviceOption>& options);
// The options of a profile file (name, type, value only). A file that is
// not a profile of this version or is damaged raises ERR_BAD_ARCHIVE; a
// missing file raises CFileException.
std::vector<CDeviceOption> ReadNativeProfile(const VObj::CUnicodeString& path);

inline constexpr int32_t MaxProfileOptions = 4096;
inline constexpr int32_t MaxProfileValues = 16384;
inline constexpr int32_t MaxProfileText = 4096;

} // namespace Feedwell
