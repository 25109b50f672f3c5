#pragma once

#include "foundation/Array.h"
#include "server/ServerRecords.h"

class CHLExportOptions;

// What the capture-server export command asks the server before an export.
class ICaptureServerQueries {
public:
    virtual ~ICaptureServerQueries() = default;
    // The property definitions of the server batch type the options name
    // (in the project they name); none when they name the server's default
    // type (id 0) or the server knows none. The server's open items are
    // closed afterwards, also after a failure, which raises.
    virtual VObj::CArray<CServerPropertyDef>
    GetBatchTypeProperties(const CHLExportOptions& options) = 0;
};

// Over the process-wide export client of the capture server.
class CServerCaptureQueries final : public ICaptureServerQueries {
public:
    VObj::CArray<CServerPropertyDef>
    GetBatchTypeProperties(const CHLExportOptions& options) override;
};
