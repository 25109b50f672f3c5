#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <mutex>

class CHollinderServicesProxy;

// The two process-wide capture-server clients: one for the station log,
// one for exports. A client is made anew when the address, user or
// password differ from the wanted ones (exact comparisons) or its session
// is lost; the old one is deleted first, which gives up its share. A
// constructor failure propagates and leaves no client. Main thread.

// The log server's client (Shell\LogServer, normalised, with the stored
// server credentials); null when no log server is set.
CHollinderServicesProxy* GetLogServerProxy();
// The export client of the address; the stored server credentials replace
// user and password when the address is the log server's.
CHollinderServicesProxy* GetExportServerProxy(const VObj::CUnicodeString& url,
                                              const VObj::CUnicodeString& user,
                                              const VObj::CUnicodeString& password);
void ReleaseLogServerProxy();
void ReleaseExportServerProxy();
// Held around every use of the log-server client by a thread other than
// the main thread (the station log's sender); ReleaseLogServerProxy takes it.
std::recursive_mutex& GetLogServerProxyLock();
