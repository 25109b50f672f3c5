#pragma once

#include "foundation/StationLog.h"

// Hands the station log's records to the log server through the
// process-wide log-server client (GetLogServerProxy), one record per call.
// The application installs it once at start-up (SetLogServerSender) and
// removes it before it releases the clients at exit. Sends are serialised,
// so the log may send from any thread.
class CServerLogSender : public ILogServerSender {
public:
    // Raises CSoapException (or another failure of the client) when the
    // record does not reach the server; no client for a set log server is
    // an internal error.
    void WriteToLog(const CServerLogRecord& record) override;
};

// The process-wide sender to install.
CServerLogSender& GetServerLogSender();
