#pragma once

#include "background/PaperlaneBR.h"
#include "platform/veltnet/VeltNetClient.h"
#include "platform/veltobj/Object.h"
#include "platform/veltobj/UnicodeString.h"
#include "shell/RemotingClient.h"

#include <cstdint>
#include <vector>

// The station's client of its background export process (paperlane-br,
// next to the station's program): hands export tasks over with AddTask
// and asks for their cancel with CancelTask, starting the process when it
// does not run. The process's notice of a finished task reaches the main
// window as WM_TOVIN_PAPERLANE_EXPORT_BATCH_PROCESSED with the task id; a
// lost connection as the same message with 0, after which the next call
// connects again. The application owns one client (CRemotingClient's
// threads and lock).
class CPaperlaneBRClient : public CRemotingClient {
public:
    struct CParams {
        // The program to start; empty for paperlane-br next to the running
        // program.
        VObj::CUnicodeString ProgramPath;
        VeltNet::CConnectParams Connect;
    };

    CPaperlaneBRClient();
    explicit CPaperlaneBRClient(CParams params);
    // Disconnect.
    ~CPaperlaneBRClient() override;

    // At start-up: connects when there is no remote object yet, starting
    // the process; the messaging layer's failures raise.
    void Connect();
    // Hands over a task whose task file is written. Raises
    // ERR_PL_PAPERLANE_BACKGROUND_NOT_FOUND when the process can be neither
    // reached nor started; a call that fails on a connection that stays up
    // raises its failure. When the connection turns out lost during the
    // call, connects once more and repeats the call once.
    void AddTask(int32_t taskId);
    // Asks for a task's cancel, connecting as AddTask does; no repeat.
    void CancelTask(int32_t taskId);
    // At shut-down: drops the connection and the remote object; no notice.
    void Disconnect() override;

    // "<program folder>/paperlane-br" and the edition tag, its only argument.
    std::vector<VObj::CUnicodeString> GetBRCommandLine() const;

protected:
    void OnDisconnected() override;
    void CreateRemoteObject(VeltNet::IConnection* connection) override;
    void ReleaseRemoteObject() override;
    bool OnNotice(VeltNet::IConnection* connection, const VObj::CUnicodeString& name,
                  VObj::CMemoryFile& data) override;

private:
    // Connects when there is no remote object; raises
    // ERR_PL_PAPERLANE_BACKGROUND_NOT_FOUND when there is still none.
    void ConnectIfNeeded();

    CParams m_params;
    VObj::CPtr<PaperlaneBR::IPaperlaneBR> m_remoteObject; // empty while there is none
};
