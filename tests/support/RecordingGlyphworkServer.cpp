/*
 * Turns calls on a fake recognition server, its batches and their settings into lines of text in
 * one shared list. Batches and settings hold a reference to the server and report through its
 * Record, which keeps the order across all the objects and raises the failure a test asked for.
 * The installer registers a creator function that hands out its own server through a file-level
 * pointer.
 */
#include "support/RecordingGlyphworkServer.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/recognition.h"

namespace TestSupport {

namespace {

class CRecordingBatch;

class CRecordingSettings final : public Recognition::IGlyphworkBatchSettings {
public:
    CRecordingSettings(CRecordingGlyphworkServer& server, std::string name)
        : m_server(server), m_name(std::move(name)) {}
    void SetOption(int32_t value) override {
        m_server.Record(m_name + ".SetOption(" + std::to_string(value) + ")");
    }

private:
    // A plain reference that does not keep the server alive, so the server must outlive its
    // batches and settings.
    CRecordingGlyphworkServer& m_server;
    std::string m_name;
};

class CRecordingBatch final : public Recognition::IGlyphworkBatch {
public:
    CRecordingBatch(CRecordingGlyphworkServer& server, std::string name)
        : Name(std::move(name)), m_server(server),
          m_settings(VObj::MakeObject<CRecordingSettings>(server, Name)) {}

    void AddFile(const VObj::CUnicodeString& path, const VObj::CUnicodeString& text) override {
        m_server.Record(Name + ".AddFile(" + path.ToUtf8() + ", " + text.ToUtf8() + ")");
    }
    VObj::CPtr<Recognition::IGlyphworkBatchSettings> GetSettings() override {
        m_server.Record(Name + ".GetSettings()");
        return m_settings;
    }

    // Must stay declared before m_settings, which is built from it; the constructor's parameter
    // has been moved from by then.
    std::string Name;

private:
    CRecordingGlyphworkServer& m_server;
    VObj::CPtr<CRecordingSettings> m_settings;
};

// The recorder CreateGlyphworkServer answers while an installer lives.
CRecordingGlyphworkServer* g_installed = nullptr;

} // namespace

void CRecordingGlyphworkServer::Record(std::string call) {
    Calls.push_back(call);
    // Every string starts with an empty prefix, hence the first test. The prefix match means
    // "Batch1" also fails the calls of Batch10.
    if (!FailCall.empty() && call.starts_with(FailCall))
        VObj::GenerateCheck(Recognition::ERR_GW_SERVER_LOCATION_NOT_FOUND, u"fake failure");
}

void CRecordingGlyphworkServer::Connect(const VObj::CUnicodeString& serverLocation) {
    Record("Connect(" + serverLocation.ToUtf8() + ")");
}

VObj::CPtr<Recognition::IGlyphworkBatch>
CRecordingGlyphworkServer::CreateBatch(const VObj::CUnicodeString& workflow) {
    // Recorded before the count goes up, so a call made to fail here uses no batch number.
    Record("CreateBatch(" + workflow.ToUtf8() + ")");
    return VObj::MakeObject<CRecordingBatch>(*this, "Batch" + std::to_string(++BatchCount));
}

VObj::CUnicodeString CRecordingGlyphworkServer::SubmitBatch(Recognition::IGlyphworkBatch* batch,
                                                            const VObj::CUnicodeString& workflow) {
    auto* recorded = VObj::CheckedCast<CRecordingBatch>(batch);
    Record("SubmitBatch(" + recorded->Name + ", " + workflow.ToUtf8() + ")");
    // Drops the five letters of "Batch": Batch12 answers "batch 12".
    return VObj::CUnicodeString::FromUtf8("batch " + recorded->Name.substr(5));
}

CRecordingGlyphworkServerInstaller::CRecordingGlyphworkServerInstaller()
    : Server(VObj::MakeObject<CRecordingGlyphworkServer>()) {
    g_installed = Server.Get();
    VObj::RegisterCreateObjectFunction([] { return VObj::CPtr<VObj::IObject>(g_installed); },
                                       Recognition::GlyphworkServerClassName);
}

CRecordingGlyphworkServerInstaller::~CRecordingGlyphworkServerInstaller() {
    // The creator goes first, so that it cannot be called once the pointer is null.
    VObj::UnregisterCreateObjectFunction(Recognition::GlyphworkServerClassName);
    g_installed = nullptr;
}

} // namespace TestSupport
