/*
 * Puts the export tree on an FTP server through one connection that Open makes and End closes.
 * Open settles the root and the batch folder, and later paths are built as absolute ones from
 * these two. Files are written locally and sent on delivery; Close sends the batch description
 * last. The cancel check installed by Connect links transfers to removal: it marks a stopped
 * transfer in m_transferCancelled, and RemoveRemote then reconnects before it deletes, with
 * m_removing holding off further cancels.
 */
#include "export/FtpExportDestination.h"

#include "export/BatchDescriptionFile.h"
#include "export/BatchExporter.h"
#include "foundation/PtrOwner.h"
#include "foundation/SharedDefs.h"
#include "platform/inet/FtpConnection.h"
#include "platform/inet/InternetException.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/batchtypes.h"
#include "resources/messages/export.h"
#include "workspace/Batch.h"

#include <algorithm>
#include <string>

using VObj::CUnicodeString;
namespace FS = VObj::FileSystem;

namespace {

// Folders deeper than this below an item are left alone.
constexpr int MaxRemovalDepth = 16;

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The URL without the user and password it may carry, for texts the
// operator sees and the log keeps.
CUnicodeString UrlWithoutCredentials(const CUnicodeString& url) {
    const int scheme = url.Find(u"://");
    if (scheme < 0)
        return url;
    const int start = scheme + 3;
    int end = url.FindOneOf(u"/?#", start);
    if (end < 0)
        end = url.Length();
    const int at = url.Left(end).ReverseFind(u'@');
    return at < start ? url : url.Left(start) + url.Mid(at + 1);
}

CUnicodeString Join(const CUnicodeString& folder, const CUnicodeString& name) {
    return FS::NormalizePath(folder + u"/" + name);
}

} // namespace

CUnicodeString DecodeUrlPath(const CUnicodeString& path) {
    // Decoding works on bytes, because one character may be spread over several escapes: "%C3%A9"
    // must become two bytes before they are read as UTF-8 together. The output is not scanned
    // again, so "%2541" gives "%41" and not "A".
    const std::string in = path.ToUtf8();
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        // The bound makes sure both digits exist. In "a%20b" the "%" is at 1 and 3 is below the
        // size 5, so 2 and 0 give the byte 32 and the loop goes on at "b".
        const int high = in[i] == '%' && i + 2 < in.size() ? HexValue(in[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(in[i + 2]) : -1;
        if (low >= 0) {
            out += char(high * 16 + low);
            i += 2;
        } else {
            out += in[i];
        }
    }
    return CUnicodeString::FromUtf8(out);
}

CFtpExportDestination::CFtpExportDestination(CBatchExporter& exporter,
                                             const CFTPExportOptions& options)
    : CFileTreeDestination(exporter, options.ImageSavingOptions), m_options(options) {}

CFtpExportDestination::~CFtpExportDestination() {
    // Run here, while this class's members and its AbandonFile still exist; the base destructor
    // could no longer reach them. After an earlier End it finds no connection left to close.
    CFtpExportDestination::End();
}

// Uses only the URL parts and login that Open stored, so Reconnect can repeat it in the middle of
// an export.
void CFtpExportDestination::Connect() {
    m_connection = std::make_unique<Internet::CFtpConnection>();
    m_transferCancelled = false;
    // The window stays responsive during transfers, and the operator's
    // cancel stops them, except while partial output is being removed.
    m_connection->SetCancelCheck([this] {
        // True lets the transfer go on. The pump is called first, so messages are handled during a
        // removal as well, although its answer is then overruled.
        if (GetExporter().PumpMessagesAndIdle() || m_removing)
            return true;
        m_transferCancelled = true;
        return false;
    });
    // Passive first: the station opens the data connections, which
    // firewalls and address translation in front of it let through; a
    // server that allows only active mode is served that way.
    m_connection->Open(m_url.HostName, m_url.Port, DecodeUrlPath(m_url.UrlPath), m_user, m_password,
                       Internet::CFtpConnection::flagPassive);
}

bool CFtpExportDestination::Reconnect() {
    try {
        m_connection->Close();
    } catch (...) {
        // A connection that cannot log out is dropped all the same.
    }
    try {
        Connect();
        return true;
    } catch (...) {
        return false;
    }
}

void CFtpExportDestination::Open(CExportResumeValues& resume) {
    try {
        m_url.Parse(m_options.URL);
    } catch (const VObj::CCheckException&) {
        VObj::GenerateCheck(ERR_PL_INVALID_URL, UrlWithoutCredentials(m_options.URL));
    }
    if (m_url.SchemeType != CUrlParts::SchemeFtp)
        VObj::GenerateCheck(ERR_PL_EXPORT_NOT_FTP_URL, UrlWithoutCredentials(m_options.URL));
    const bool login = m_options.LoginType != ltAnonymous;
    m_user = login ? m_options.Login : CUnicodeString();
    m_password = login ? m_options.Password : CUnicodeString();
    Connect();
    // Asked of the server after the login has entered the URL's folder, so that later paths do not
    // depend on the current directory.
    m_baseFolder = m_connection->GetCurrentDirectory();

    CUnicodeString name;
    if (!resume.ResultPath.IsEmpty()) {
        name = FS::GetNameExt(resume.ResultPath);
        if (!FS::CheckName(name))
            VObj::GenerateCheck(ERR_PL_EXPORT_OUTSIDE_DESTINATION, resume.ResultPath,
                                m_connection->GetDisplayUrl());
        // A run killed right after it named its folder delivered nothing:
        // the export starts again as a new one.
        if (!HasEntry(m_baseFolder, name) && resume.ExportedItemIndices.IsEmpty() &&
            resume.ItemToRemove.IsEmpty())
            resume.ResultPath.Empty();
    }
    if (resume.ResultPath.IsEmpty()) {
        const CUnicodeString batchName = GetExporter().GetBatch()->GetDisplayName();
        // Tries names until one is free for both the folder and its description. The loop ends
        // with a created folder or an exception: when creation fails and the name is still not
        // listed, the cause is not a clash, and trying more names would not help.
        for (int32_t attempt = 0;; ++attempt) {
            name = MakeBatchFolderName(batchName, attempt);
            if (HasEntry(m_baseFolder, name) || HasEntry(m_baseFolder, name + u".xml"))
                continue;
            // Handed on first: a run killed after making it resumes there.
            resume.ResultPath = m_connection->GetDisplayUrl(Join(m_baseFolder, name));
            GetExporter().RecordResumeValues(resume);
            try {
                m_connection->CreateDirectory(Join(m_baseFolder, name));
                break;
            } catch (const Internet::CInternetException&) {
                // Taken meanwhile by another export: the next name.
                if (!HasEntry(m_baseFolder, name))
                    throw;
            }
        }
        m_batchFolder = Join(m_baseFolder, name);
        m_connection->SetCurrentDirectory(m_batchFolder);
        resume.ResultPath = m_connection->GetDisplayUrl();
    } else {
        if (!HasEntry(m_baseFolder, name))
            VObj::GenerateCheck(ERR_PL_LOST_PREV_EXPORT_DESTINATION);
        m_batchFolder = Join(m_baseFolder, name);
        m_connection->SetCurrentDirectory(m_batchFolder);
        if (!resume.ItemToRemove.IsEmpty()) {
            // Both forms that ItemToRemoveOf stores are accepted. With the batch folder "/in/B",
            // "C.tif" becomes "/in/B/C.tif", while a folder is stored as "/in/B/C" and used as it
            // is.
            const CUnicodeString item = resume.ItemToRemove.StartsWith(u"/")
                                            ? FS::NormalizePath(resume.ItemToRemove)
                                            : Join(m_batchFolder, resume.ItemToRemove);
            // The batch folder itself is refused as well, since removing it would take the items
            // already delivered with it.
            if (!FS::IsInside(m_batchFolder, item) || item == m_batchFolder)
                VObj::GenerateCheck(ERR_PL_EXPORT_OUTSIDE_DESTINATION, resume.ItemToRemove,
                                    resume.ResultPath);
            if (RemoveRemote(item))
                resume.ItemToRemove.Empty();
        }
    }
    PrepareItems();
}

void CFtpExportDestination::Close(CExportResumeValues&) {
    const CUnicodeString name = FS::GetNameExt(m_batchFolder);
    VObj::TempFile description = VObj::TempFile::NewInDir(GetDataFolder(), u"xml");
    WriteBatchDescriptionFile(*GetExporter().GetBatch(), description.GetPath(), name,
                              m_options.BatchTypeName, m_options.RegistrationParams,
                              m_options.ImageSavingOptions);
    const CUnicodeString remote = Join(m_baseFolder, name + u".xml");
    try {
        m_connection->PutFile(description.GetPath(), remote);
    } catch (const VObj::CUserException&) {
        // A description cut short must not be taken for a delivered batch.
        RemoveRemote(remote);
        // RemoveRemote reports failure by its result and does not raise, so the error that goes on
        // is the one from sending.
        throw;
    }
}

void CFtpExportDestination::End() {
    // The base part goes first: it calls AbandonFile, which deletes the local temporary file.
    CFileTreeDestination::End();
    if (m_connection) {
        try {
            m_connection->Close();
        } catch (...) {
            // Logging out of a broken connection fails; it is closed anyway.
        }
        m_connection.reset();
    }
    m_transferCancelled = false;
}

CUnicodeString CFtpExportDestination::BeginFile(const CUnicodeString&) {
    m_localFile = VObj::TempFile::NewInDir(GetDataFolder(), u"tmp");
    return m_localFile.GetPath();
}

void CFtpExportDestination::DeliverFile(const CUnicodeString& local,
                                        const CUnicodeString& relative) {
    // If sending raises, the temporary file is still there, and WriteFile's handler drops it
    // through AbandonFile.
    m_connection->PutFile(local, Absolute(relative));
    m_localFile.Delete();
}

void CFtpExportDestination::AbandonFile() {
    m_localFile.Delete();
}

void CFtpExportDestination::MakeFolder(const CUnicodeString& relative) {
    m_connection->CreateDirectory(Absolute(relative));
}

CUnicodeString CFtpExportDestination::ItemToRemoveOf(const CUnicodeString& relative,
                                                     bool folder) const {
    // The form tells the kinds apart: folders are stored absolute, files relative to the batch
    // folder. Open tells them apart again by the leading slash, so the two places must change
    // together.
    return folder ? Absolute(relative) : relative;
}

bool CFtpExportDestination::RemoveEntry(const CUnicodeString& relative, bool) {
    return RemoveRemote(Absolute(relative));
}

bool CFtpExportDestination::HasEntry(const CUnicodeString& folder, const CUnicodeString& name) {
    const std::vector<CUnicodeString> names = m_connection->ListNames(folder);
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool CFtpExportDestination::RemoveRemote(const CUnicodeString& path) {
    // Without a connection nothing can be confirmed as gone, so the entry stays in the resume
    // values.
    if (!m_connection)
        return false;
    CLock<CBoolLocker> removing(m_removing);
    try {
        if (m_transferCancelled && !Reconnect())
            return false;
        // The kind of the entry is not known here. Deletion as a file is tried first, and a
        // refusal is taken as the sign of a folder.
        try {
            m_connection->DeleteFile(path);
        } catch (const Internet::CInternetException&) {
            RemoveRemoteTree(path, 0);
        }
        // The parent's listing decides, not the outcome of the commands: an entry that was never
        // there counts as gone, and a tree removed only in part does not.
        return !HasEntry(FS::GetDir(path), FS::GetNameExt(path));
    } catch (...) {
        return false;
    }
}

void CFtpExportDestination::RemoveRemoteTree(const CUnicodeString& path, int depth) {
    // The item itself has depth 0, so levels 0 to 16 are handled and a call with 17 returns at
    // once. This bounds the recursion whatever the server lists.
    if (depth > MaxRemovalDepth)
        return;
    std::vector<CUnicodeString> names;
    try {
        names = m_connection->ListNames(path);
    } catch (const Internet::CInternetException&) {
        return;
    }
    for (const CUnicodeString& name : names) {
        // A listed name that is not one component would reach elsewhere.
        if (!FS::CheckName(name))
            continue;
        const CUnicodeString child = path + u"/" + name;
        // Errors are handled for each child, so one that cannot be removed does not keep its
        // siblings from being tried.
        try {
            m_connection->DeleteFile(child);
        } catch (const Internet::CInternetException&) {
            RemoveRemoteTree(child, depth + 1);
        }
    }
    // Comes after the children, because a server normally refuses to remove a folder that still
    // has content.
    try {
        m_connection->RemoveDirectory(path);
    } catch (const Internet::CInternetException&) {
        // What remains stays the item to remove.
    }
}

CUnicodeString CFtpExportDestination::Absolute(const CUnicodeString& relative) const {
    return Join(m_batchFolder, relative);
}
