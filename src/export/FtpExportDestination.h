#pragma once

#include "export/FileTreeDestination.h"
#include "platform/veltobj/TempFile.h"
#include "workspace/ExportOptions.h"
#include "workspace/UrlParts.h"

#include <memory>

namespace Internet {
class CFtpConnection;
}

// Export to an FTP site: the tree of the folder export, each file written
// to a temporary file in the data folder first and then sent. The
// connection goes to the URL's host and port, in passive mode, logged in
// with the options' login (or anonymously) and opened in the URL's folder
// (its %xx escapes decoded), which is the export's root: the batch folder
// is made there under a name that no entry of the root bears (neither it
// nor its description, ".xml" appended), and the description is sent there
// after all items. A listing that fails stops the export rather than count
// as "no such name". On resume the batch folder is the last component of
// the stored URL and must still be in the root; the item to remove must lie
// inside it. Nothing outside the root is created or removed; names that
// the server lists are checked as one path component before anything is
// removed by them.
//
// The messages are pumped while a transfer runs; a cancel stops the
// transfer, and the connection is made again to remove what it left.
// Failures of the server arrive as Internet::CInternetException. Main
// thread.
class CFtpExportDestination : public CFileTreeDestination {
public:
    // The options are not owned and must outlive the destination.
    CFtpExportDestination(CBatchExporter& exporter, const CFTPExportOptions& options);
    ~CFtpExportDestination() override;

    void Open(CExportResumeValues& resume) override;
    void Close(CExportResumeValues& resume) override;
    void End() override;

protected:
    VObj::CUnicodeString BeginFile(const VObj::CUnicodeString& relative) override;
    void DeliverFile(const VObj::CUnicodeString& local,
                     const VObj::CUnicodeString& relative) override;
    void AbandonFile() override;
    void MakeFolder(const VObj::CUnicodeString& relative) override;
    VObj::CUnicodeString ItemToRemoveOf(const VObj::CUnicodeString& relative,
                                        bool folder) const override;
    bool RemoveEntry(const VObj::CUnicodeString& relative, bool folder) override;

private:
    void Connect();
    // The connection after a cancelled transfer is made again; false when
    // it cannot be.
    bool Reconnect();
    // Whether the folder of the connection holds an entry of that name;
    // a failed listing raises.
    bool HasEntry(const VObj::CUnicodeString& folder, const VObj::CUnicodeString& name);
    // Removes the entry at the absolute path inside the batch folder (a
    // file, or a folder with everything in it); true when it is gone.
    bool RemoveRemote(const VObj::CUnicodeString& path);
    void RemoveRemoteTree(const VObj::CUnicodeString& path, int depth);
    VObj::CUnicodeString Absolute(const VObj::CUnicodeString& relative) const;

    const CFTPExportOptions& m_options;
    CUrlParts m_url;
    VObj::CUnicodeString m_user;
    VObj::CUnicodeString m_password;
    std::unique_ptr<Internet::CFtpConnection> m_connection;
    VObj::CUnicodeString m_baseFolder;
    VObj::CUnicodeString m_batchFolder;
    VObj::TempFile m_localFile;
    // Set when the cancel stopped a transfer: the connection refuses every
    // command until it is made again.
    bool m_transferCancelled = false;
    // Set while partial output is removed: the cancel does not stop that.
    bool m_removing = false;
};

// The URL path with its %xx escapes decoded (as UTF-8); a "%" not followed
// by two hexadecimal digits stays as it is.
VObj::CUnicodeString DecodeUrlPath(const VObj::CUnicodeString& path);
