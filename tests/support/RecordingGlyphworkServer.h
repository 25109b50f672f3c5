#pragma once

#include "platform/recognition/GlyphworkServer.h"

#include <string>
#include <vector>

namespace TestSupport {

// A recognition server that only records the calls made to it, in order:
//   "Connect(<location>)", "CreateBatch(<workflow>)" giving batch n (from 1),
//   "Batch<n>.GetSettings()", "Batch<n>.SetOption(<value>)",
//   "Batch<n>.AddFile(<path>, <text>)", "SubmitBatch(Batch<n>, <workflow>)".
// A call whose record starts with FailCall raises ERR_GW_SERVER_LOCATION_NOT_FOUND
// ("fake failure") after being recorded. SubmitBatch answers "batch <n>".
class CRecordingGlyphworkServer : public Recognition::IGlyphworkServer {
public:
    void Connect(const VObj::CUnicodeString& serverLocation) override;
    VObj::CPtr<Recognition::IGlyphworkBatch>
    CreateBatch(const VObj::CUnicodeString& workflow) override;
    VObj::CUnicodeString SubmitBatch(Recognition::IGlyphworkBatch* batch,
                                     const VObj::CUnicodeString& workflow) override;

    void Record(std::string call);

    std::vector<std::string> Calls;
    std::string FailCall;
    int BatchCount = 0;
};

// Puts a recorder in the place of the registered recognition server for
// its lifetime: CreateGlyphworkServer answers Server (the same object every
// time). Afterwards nothing is registered.
class CRecordingGlyphworkServerInstaller {
public:
    CRecordingGlyphworkServerInstaller();
    ~CRecordingGlyphworkServerInstaller();
    CRecordingGlyphworkServerInstaller(const CRecordingGlyphworkServerInstaller&) = delete;
    CRecordingGlyphworkServerInstaller&
    operator=(const CRecordingGlyphworkServerInstaller&) = delete;

    VObj::CPtr<CRecordingGlyphworkServer> Server;
};

} // namespace TestSupport
