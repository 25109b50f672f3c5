/*
 * Keeps one flag that lets repeated Startup calls return at once: the library is started while the
 * flag is false, and Cleanup clears it again.
 */
#include "server/WinsockInitializer.h"

#include "platform/net/NetLibrary.h"
#include "platform/veltobj/Exception.h"
#include "resources/messages/server.h"

#include <cerrno>

namespace {
bool started = false;
}

void CWinsockInitializer::Startup() {
    if (started)
        return;
    started = Net::StartupNetLibrary();
    if (!started)
        VObj::GenerateCheck(ERR_PL_CANNOT_INIT_SOCKET, VObj::UnicodeStr(errno));
}

void CWinsockInitializer::Cleanup() {
    started = false;
}

bool CWinsockInitializer::IsStarted() {
    return started;
}
