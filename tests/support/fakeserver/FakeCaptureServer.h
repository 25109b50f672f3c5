#pragma once

#include "support/fakeserver/FakeCaptureModel.h"
#include "support/fakeserver/FakeNtlm.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace TestSupport {

// A fault the fake server answers a call with instead of its real answer.
struct CFakeFault {
    enum TKind {
        fkSoapFault,       // HTTP 500 with a SOAP fault (FaultCode, Detail)
        fkHttpStatus,      // the status with a short text body
        fkMalformedXml,    // 200 with a body that is not XML
        fkTruncatedReply,  // 200 announcing more body than is sent, then close
        fkCloseConnection, // close without answering
        fkHang,            // never answer (until the client gives up)
        fkEmptyReply,      // 200 with an empty body
        fkAccepted,        // 202 without body
    };
    CFakeFault() = default;
    CFakeFault(TKind kind, int status = 500, std::string detail = {}, int times = 1,
               std::string faultCode = "soap:Server")
        : Kind(kind), Status(status), FaultCode(std::move(faultCode)), Detail(std::move(detail)),
          Times(times) {}

    TKind Kind = fkSoapFault;
    int Status = 500;
    std::string FaultCode = "soap:Server";
    std::string Detail;
    int Times = 1; // calls it applies to; -1 for all
    int Skip = 0;  // calls of the operation answered normally first
};

// One request as the fake server received it.
struct CRecordedRequest {
    int Connection = 0;
    std::string Method;
    std::string Path;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    std::string Operation; // "" when the body was no SOAP call

    // The first header of that name (without regard to case), "" when none.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

// The capture server for tests: plain and TLS listeners on 127.0.0.1
// (ephemeral ports), one thread per connection, keep-alive, Basic and
// NTLMv2 authentication, redirects, the in-memory model and fault
// injection. Its HTTP, SOAP and NTLM code is its own, so a fault in the
// client's code cannot hide itself. Configuration and model access are
// thread-safe.
class CFakeCaptureServer {
public:
    enum TAuthentication { authNone, authBasic, authNtlm, authBasicAndNtlm };
    static constexpr char kEndpointPath[] = "/Hollinder/Server/WebServices.dll?Handler=Version2";
    static constexpr char kDefaultNamespace[] = "urn:HollinderWebService";

    CFakeCaptureServer();
    ~CFakeCaptureServer();
    CFakeCaptureServer(const CFakeCaptureServer&) = delete;
    CFakeCaptureServer& operator=(const CFakeCaptureServer&) = delete;

    // Starts the plain listener, and with a certificate and key file the TLS
    // listener; with clientCaFile the TLS listener asks for a client
    // certificate from that issuer (and goes on without one).
    void Start(const std::string& certificateFile = "", const std::string& keyFile = "",
               const std::string& clientCaFile = "");
    void Stop();

    int GetPort() const { return m_port; }
    int GetTlsPort() const { return m_tlsPort; }
    // "http://127.0.0.1:<port>" (or https), as the station passes addresses.
    std::string GetAddress(bool tls = false, const std::string& host = "127.0.0.1") const;

    void SetNamespace(const std::string& serviceNamespace);
    void SetAuthentication(TAuthentication mode, FakeNtlm::CAccount account = {},
                           std::string basicChallenge = "Basic realm=\"Hollinder\"");
    // The NTLM challenge carries a time stamp pair.
    void SetNtlmTimestamp(bool withTimestamp);
    // operation "" applies to every operation.
    void InjectFault(const std::string& operation, CFakeFault fault);
    void ClearFaults();
    // The next `times` requests are answered with the redirect.
    void AddRedirect(int status, const std::string& location, int times = 1);
    // Closes every connection after its answer (no keep-alive).
    void SetCloseAfterEachAnswer(bool close);
    // A request announcing a longer body is answered 413 at once, without
    // its body being read, and the connection is closed (0: no limit).
    void SetMaxRequestBody(size_t bytes);
    // Ends the connections that wait for their next request, as a server
    // does with idle kept-alive connections (TLS with its close notice).
    void CloseIdleConnections();
    // Connections whose serving has ended.
    int GetClosedConnectionCount() const { return m_closedCount; }

    // Runs f on the model under the server's lock.
    template <typename F>
    auto WithModel(F f) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_model);
    }
    int GetCallCount(const std::string& operation);
    std::vector<CRecordedRequest> GetRequests();
    void ClearRequests();
    int GetConnectionCount() const { return m_connectionCount; }
    // The subject of the last client certificate presented, "" when none.
    std::string GetClientCertificateSubject();

private:
    struct CConnection;
    struct CRedirect {
        int Status;
        std::string Location;
        int Times;
    };

    int Listen(int& port);
    void AcceptLoop();
    void Serve(std::shared_ptr<CConnection> connection);
    bool Authenticate(CConnection& connection, const CRecordedRequest& request,
                      std::string& answer);
    std::string Answer(CConnection& connection, CRecordedRequest& request, bool& close, bool& hang);

    mutable std::mutex m_mutex;
    CFakeCaptureModel m_model;
    std::string m_namespace = kDefaultNamespace;
    TAuthentication m_authentication = authNone;
    FakeNtlm::CAccount m_account;
    std::string m_basicChallenge;
    bool m_ntlmTimestamp = false;
    std::vector<std::pair<std::string, CFakeFault>> m_faults;
    std::vector<CRedirect> m_redirects;
    bool m_closeAfterAnswer = false;
    size_t m_maxRequestBody = 0;
    std::vector<CRecordedRequest> m_requests;
    std::string m_clientSubject;

    void* m_tlsContext = nullptr; // SSL_CTX
    int m_listener = -1;
    int m_tlsListener = -1;
    int m_port = 0;
    int m_tlsPort = 0;
    int m_stopPipe[2] = {-1, -1};
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connectionCount{0};
    std::atomic<int> m_closedCount{0};
    std::thread m_acceptThread;
    std::vector<std::thread> m_threads;
    std::vector<std::weak_ptr<CConnection>> m_connections;
};

} // namespace TestSupport
