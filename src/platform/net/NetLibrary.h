#pragma once

namespace Net {

// Prepares the TLS library for the process; false when it cannot start.
// Safe to call more than once.
bool StartupNetLibrary();

} // namespace Net
