/*
 * Gives server tests a running fake server and the means to connect to it and to see which calls
 * arrived. Proxies held as locals in a test body are destroyed before TearDown, so their closing
 * calls still find the server up.
 */
#pragma once

#include "foundation/SharedDefs.h"
#include "server/HollinderServicesProxy.h"
#include "server/ServerSettings.h"
#include "server/SessionCacheFile.h"
#include "support/TempFolder.h"
#include "support/fakeserver/FakeCaptureServer.h"

#include <gtest/gtest.h>

#include <memory>

// A fresh environment with the fake capture server on loopback (plain
// listener), default settings and short waits for the session cache lock.
class CServerTest : public TestSupport::CIsolatedEnvironment {
protected:
    void SetUp() override {
        CIsolatedEnvironment::SetUp();
        SetStationRoots();
        ServerSettings::ResetToDefaults();
        CSessionCacheFile::SetRetryPolicy(512, 100);
        m_server.Start();
        // The address is asked for after Start, once the server is listening.
        m_url = VObj::CUnicodeString::FromUtf8(m_server.GetAddress());
    }
    void TearDown() override {
        // The server goes first, while the settings and the isolated environment it ran in still
        // exist.
        m_server.Stop();
        ServerSettings::ResetToDefaults();
        CIsolatedEnvironment::TearDown();
    }
    std::unique_ptr<CHollinderServicesProxy> Connect(const VObj::CUnicodeString& user = u"",
                                                     const VObj::CUnicodeString& password = u"") {
        return std::make_unique<CHollinderServicesProxy>(m_url, user, password, false);
    }
    int Calls(const char* operation) { return m_server.GetCallCount(operation); }
    std::vector<std::string> Operations() {
        std::vector<std::string> names;
        for (const auto& request : m_server.GetRequests())
            names.push_back(request.Operation);
        return names;
    }

    TestSupport::CFakeCaptureServer m_server;
    VObj::CUnicodeString m_url;
};
