/*
 * Fetches custom files from the server over connections that last for one call each.
 * GetCustomFileNamesFromServer puts an exact match at the front of its list, and
 * DownloadServerFileWithSideFiles relies on this to tell whether the main file exists before it
 * loads that file and then its side files through LoadCustomFileFromServer.
 */
#include "server/CustomFiles.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/server.h"
#include "server/HLServiceConnection.h"
#include "server/ServerFileBlob.h"
#include "server/ServerSettings.h"
#include "server/SoapException.h"
#include "server/WinsockInitializer.h"

#include <memory>

namespace {

// Network startup comes first, before a connection object exists.
std::unique_ptr<CHLServiceConnection> MakeConnection(const VObj::CUnicodeString& url) {
    CWinsockInitializer::Startup();
    VObj::CUnicodeString user;
    VObj::CUnicodeString password;
    ServerSettings::GetServersCredentials(user, password);
    return std::make_unique<CHLServiceConnection>(url, user, password);
}

} // namespace

bool LoadCustomFileFromServer(const VObj::CUnicodeString& url, const VObj::CUnicodeString& fileName,
                              const VObj::CUnicodeString& localPath) {
    std::unique_ptr<CHLServiceConnection> connection = MakeConnection(url);
    HollinderWebService::File file;
    ThrowSoapError(connection->GetProxy().LoadCustomFile(fileName, file), url,
                   connection->GetProxy());
    if (file.Bytes.empty())
        return false;
    CServerFileBlob blob{std::move(file.Bytes)};
    // Unpacking goes to memory, so an exception from it leaves the file at localPath untouched.
    VObj::CMemoryFile expanded(4096, localPath);
    UnpackSoapFile(blob, &expanded);
    VObj::FileSystem::WriteFileAtomic(localPath, expanded.GetData());
    return true;
}

void GetCustomFileNamesFromServer(const VObj::CUnicodeString& url,
                                  VObj::CArray<VObj::CUnicodeString>& names,
                                  const VObj::CUnicodeString& prefix) {
    names.RemoveAll();
    std::unique_ptr<CHLServiceConnection> connection = MakeConnection(url);
    std::vector<VObj::CUnicodeString> all;
    ThrowSoapError(connection->GetProxy().GetCustomFileNames(all), url, connection->GetProxy());
    for (const VObj::CUnicodeString& name : all) {
        if (!name.StartsWith(prefix))
            continue;
        // With prefix "Form" the server list "Form_a", "Form", "Other", "Form_b" becomes "Form",
        // "Form_a", "Form_b".
        if (name == prefix)
            names.InsertAt(name, 0);
        else
            names.Add(name);
    }
}

void DownloadServerFileWithSideFiles(const VObj::CUnicodeString& url,
                                     const VObj::CUnicodeString& fileName,
                                     const VObj::CUnicodeString& localPath,
                                     const VObj::CUnicodeString& sideFolder) {
    VObj::CArray<VObj::CUnicodeString> names;
    GetCustomFileNamesFromServer(url, names, fileName);
    // Side files without the file itself: the file is just as absent.
    if (names.IsEmpty() || names[0] != fileName)
        VObj::GenerateCheck(ERR_PL_SERVER_FILE_ABSENT, url, fileName);
    if (!LoadCustomFileFromServer(url, fileName, localPath))
        VObj::GenerateCheck(ERR_PL_SERVER_FILE_ABSENT, url, fileName);
    // Entry 0 is the main file, already written by now; it stays on disk if a side file fails
    // later.
    for (int i = 1; i < names.Size(); ++i) {
        const VObj::CUnicodeString& name = names[i];
        // For "Form.xml" this skips "Form.xml2", while "Form.xml_logo.png" passes and is stored as
        // "logo.png".
        if (name.Length() <= fileName.Length() || name[fileName.Length()] != u'_')
            continue;
        VObj::CUnicodeString local = name.Mid(fileName.Length() + 1);
        VObj::CUnicodeString target = VObj::FileSystem::Merge(sideFolder, local);
        // The name comes from the server and becomes a local path, so both checks precede the
        // creation of the folder and the download.
        if (!VObj::FileSystem::CheckName(local) || !VObj::FileSystem::IsInside(sideFolder, target))
            VObj::GenerateCheck(ERR_PL_SERVER_FILE_NAME_INVALID, name);
        VObj::FileSystem::MakeDir(sideFolder);
        // The result is not looked at: a side file without bytes is passed over and the loop goes
        // on.
        LoadCustomFileFromServer(url, name, target);
    }
}
