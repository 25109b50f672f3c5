#pragma once

#include <string_view>

// The names under which the scanner-access layer's objects are made
// (VObj::CreateObject<I>(name)) and their registration.
namespace Feedwell {

inline constexpr std::string_view FeedwellName = "Feedo.Feedwell";
inline constexpr std::string_view ScanSettingsName = "Feedwell.ScanSettings";
inline constexpr std::string_view ScanSourceSettingsName = "Feedwell.ScanSourceSettings";

// Registers the objects above (start-up and tests). Idempotent.
void RegisterFeedwellObjects();
void UnregisterFeedwellObjects();

} // namespace Feedwell
