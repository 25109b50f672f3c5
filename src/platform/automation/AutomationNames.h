#pragma once

// The names under which the station is found on the D-Bus session bus.
namespace Automation {

// The well-known bus name: held by the running station of the user.
inline constexpr const char* ServiceName = "org.tovin.Paperlane.Application";
inline constexpr const char* ObjectPath = "/org/tovin/Paperlane/Application";
// The interface other programs call (ScanWithScanner).
inline constexpr const char* ApplicationInterface = "org.tovin.Paperlane.Application";
// The station's own interface (Activate), called by a second start of the
// station with auto-start off, so it can never start a station.
inline constexpr const char* PrivateInterface = "org.tovin.Paperlane.Private";

// The longest scanner name ScanWithScanner takes, in UTF-16 units.
inline constexpr int MaxScannerNameLength = 1024;

// Error names of the station's failures (AutomationErrorName.h).
inline constexpr const char* ErrorNoMemory = "org.tovin.Paperlane.Error.NoMemory";
inline constexpr const char* ErrorAborted = "org.tovin.Paperlane.Error.Aborted";
inline constexpr const char* ErrorUnexpected = "org.tovin.Paperlane.Error.Unexpected";
inline constexpr const char* ErrorFailed = "org.tovin.Paperlane.Error.Failed";
// Followed by "." and the errno name ("ENOENT"), or "E" and the number.
inline constexpr const char* ErrorSystemPrefix = "org.tovin.Paperlane.Error.System";
inline constexpr const char* ErrorInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";

} // namespace Automation
