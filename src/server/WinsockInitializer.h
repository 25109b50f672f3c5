#pragma once

// Process-wide start and end of the network library under the
// capture-server client. Main thread.
class CWinsockInitializer {
public:
    // Starts the library once; raises ERR_PL_CANNOT_INIT_SOCKET when it
    // cannot start.
    static void Startup();
    // Ends its use (application exit); a later Startup starts it again.
    static void Cleanup();
    static bool IsStarted();
};
