#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

// FTP access for the FTP export, over libcurl. Remote names are relative to
// the current remote folder, or absolute when they begin with "/"; a name
// holding a control character is refused (ERR_PL_INTERNET_BAD_NAME), so no
// name can add a command of its own. Texts of failures and GetDisplayUrl
// name the server without user or password, so that they can be shown and
// logged.
namespace Internet {

// One logged-in connection with its current remote folder, kept by the
// connection (every command names its folder). Failures of the server or
// the network raise CInternetException; a cancelled transfer raises
// VObj::CUserException; using a connection that is not open, or opening
// one twice, is an internal error. One thread uses a connection; Cancel
// may come from any thread.
class CFtpConnection {
public:
    // Transfers in passive mode (the client connects to the server for the
    // data); without it the server connects back to the client (active). A
    // server that refuses passive mode gets the transfer, and the rest of
    // the connection, in active mode.
    static constexpr unsigned flagPassive = 0x08000000;

    CFtpConnection();
    ~CFtpConnection();
    CFtpConnection(const CFtpConnection&) = delete;
    CFtpConnection& operator=(const CFtpConnection&) = delete;

    // Connects to the server on the port (0: the FTP port, 21) and logs in;
    // an empty user logs in anonymously. The current folder is then the
    // login folder. A refused login raises CInternetException with the
    // server's reply (ERR_PL_INTERNET_LOGIN_REFUSED).
    void Connect(const VObj::CUnicodeString& server, int32_t port, const VObj::CUnicodeString& user,
                 const VObj::CUnicodeString& password, unsigned flags = 0);
    // Connect, then SetCurrentDirectory to the initial folder when one is
    // given.
    void Open(const VObj::CUnicodeString& server, int32_t port,
              const VObj::CUnicodeString& initialFolder, const VObj::CUnicodeString& user,
              const VObj::CUnicodeString& password, unsigned flags = 0);
    bool IsOpen() const;
    // Logs out and closes; a connection that is not open is left as it is.
    void Close();

    void CreateDirectory(const VObj::CUnicodeString& name);
    void RemoveDirectory(const VObj::CUnicodeString& name);
    // The absolute path of the current remote folder.
    VObj::CUnicodeString GetCurrentDirectory() const;
    // Changes the current folder after the server has accepted it.
    void SetCurrentDirectory(const VObj::CUnicodeString& name);
    // Sends a local file, or bytes in memory, as the remote file, replacing
    // one of that name. Flags are kept for callers' convention only.
    void PutFile(const VObj::CUnicodeString& localPath, const VObj::CUnicodeString& remoteName,
                 unsigned flags = 0);
    void PutData(std::string_view bytes, const VObj::CUnicodeString& remoteName);
    void DeleteFile(const VObj::CUnicodeString& name);
    void RenameFile(const VObj::CUnicodeString& from, const VObj::CUnicodeString& to);
    // The names (files and folders alike) in a remote folder, the current
    // one when the name is empty; an empty folder gives none.
    std::vector<VObj::CUnicodeString> ListNames(const VObj::CUnicodeString& folder = {});

    // Asked now and then while a command or transfer runs (on the calling
    // thread): false cancels it. The export pumps its messages here.
    void SetCancelCheck(std::function<bool()> keepGoing);
    // Cancels what runs now and what is started until the next Connect.
    void Cancel();

    // "ftp://host:port/path" of a remote name, without user or password;
    // the current folder when the name is empty.
    VObj::CUnicodeString GetDisplayUrl(const VObj::CUnicodeString& name = {}) const;

private:
    class CImpl;
    std::unique_ptr<CImpl> m_impl;
};

} // namespace Internet
