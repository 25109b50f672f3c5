#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <memory>

namespace Automation {

// What the station offers through its object on the session bus. Called on
// the main thread from the event loop, after the bus call has gone back to
// the loop (the bus call itself never waits on a window); a failure raised
// here reaches the caller as its automation error (AutomationErrorName.h).
class IAutomationApplication {
public:
    virtual ~IAutomationApplication() = default;
    // Brings the main window forward and scans with the named scanner;
    // answers whether a scan started (true also when a modal window was
    // only brought forward).
    virtual bool ScanWithScanner(const VObj::CUnicodeString& scannerName) = 0;
    // A second start of the station asks the running one to come forward.
    virtual void Activate() = 0;
};

class CBusObject;

// The station's object on the session bus under ServiceName and
// ObjectPath (AutomationNames.h):
//   org.tovin.Paperlane.Application.ScanWithScanner(s scannerName) -> b
//     answered once the application's call has run (a delayed reply); a
//     name longer than MaxScannerNameLength or a wrong signature is refused
//     with ErrorInvalidArgs before anything runs;
//   org.tovin.Paperlane.Private.Activate() -> nothing
//     answered at once; the activation runs from the event loop.
// Needs a Qt event loop on the main thread. The application is not owned
// and must outlive the server.
class CAutomationServer {
public:
    explicit CAutomationServer(IAutomationApplication& application);
    // Unregisters.
    ~CAutomationServer();
    CAutomationServer(const CAutomationServer&) = delete;
    CAutomationServer& operator=(const CAutomationServer&) = delete;

    // Puts the object on the session bus and takes the bus name. False, with
    // nothing registered, when there is no session bus or another process
    // holds the name.
    bool Register();
    // Gives the name and the object up; calls still queued are dropped
    // without an answer (the bus tells their callers).
    void Unregister();
    bool IsRegistered() const { return m_registered; }

private:
    IAutomationApplication& m_application;
    std::unique_ptr<CBusObject> m_object;
    bool m_registered = false;
};

} // namespace Automation
