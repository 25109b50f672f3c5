/*
 * Takes stored export addresses apart and turns destinations into text for display.
 * ExtractServerAddress is the base: SplitServerProjectAddress uses its length to find where the
 * project path starts, and the HL text uses both. User and password are cut off before any HL text
 * is built.
 */
#include "workspace/ExportAddress.h"

#include "foundation/PasswordScrambling.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "workspace/UrlParts.h"

using VObj::CUnicodeString;

namespace {

// Addresses may use either separator.
bool IsSeparator(char16_t c) {
    return c == u'/' || c == u'\\';
}

// Answers -1 without a separator, so a caller that adds 1 gets length 0 and thus an empty folder.
int FindLastAddressSeparator(const CUnicodeString& text) {
    for (int i = text.Length() - 1; i >= 0; --i) {
        if (IsSeparator(text[i]))
            return i;
    }
    return -1;
}

// The last component of an address without its extension.
CUnicodeString GetAddressName(CUnicodeString address) {
    // Changes its own copy, so that an address written with backslashes is split at the same
    // places.
    address.Replace(u'\\', u'/');
    return VObj::FileSystem::GetName(address);
}

CUnicodeString GetHLDestinationText(const CHLExportOptions& options) {
    // The server is taken from the project address, so that the user and
    // the password after it never reach the text.
    CUnicodeString folder, user, password;
    CUnicodeString project =
        SplitServerProjectAddress(options.LocalProjectPath, folder, user, password);
    CUnicodeString server = ExtractServerAddress(project);
    if (server.IsEmpty()) {
        // A project address without server: its folder.
        return project.Left(FindLastAddressSeparator(project) + 1);
    }
    // When nothing follows the server there is no project name; without this test the host itself
    // would be taken for one.
    CUnicodeString name =
        project.Length() > server.Length() ? GetAddressName(project) : CUnicodeString();
    return VObj::FileSystem::Merge(server, name);
}

} // namespace

CUnicodeString ExtractServerAddress(const CUnicodeString& address) {
    CUnicodeString scheme;
    for (const char16_t* candidate : {u"http://", u"https://"}) {
        CUnicodeString prefix(candidate);
        if (address.Length() > prefix.Length() &&
            address.Left(prefix.Length()).EqualsNoCase(prefix)) {
            scheme = prefix;
            break;
        }
    }
    if (scheme.IsEmpty())
        return {};
    CUnicodeString rest = address.Mid(scheme.Length());
    int end = rest.FindOneOf(u"/\\");
    if (end == 0)
        return {};
    return scheme + (end < 0 ? rest : rest.Left(end));
}

CUnicodeString SplitServerProjectAddress(const CUnicodeString& address,
                                         CUnicodeString& projectFolder, CUnicodeString& user,
                                         CUnicodeString& password) {
    // The results are emptied before the address is read, so none of them may be the same object
    // as the address.
    projectFolder.Empty();
    user.Empty();
    password.Empty();
    CUnicodeString project = address;
    int first = address.Find(u';');
    if (first >= 0) {
        if (first + 1 < address.Length()) {
            int second = address.Find(u';', first + 1);
            user = address.Mid(first + 1, second < 0 ? -1 : second - first - 1);
            if (second >= 0 && second + 1 < address.Length())
                password = ScramblePassword(address.Mid(second + 1), false);
        }
        project = address.Left(first);
    }
    CUnicodeString server = ExtractServerAddress(project);
    if (server.IsEmpty() || project.Length() <= server.Length())
        return project;
    CUnicodeString folder = project.Mid(server.Length() + 1);
    if (!folder.IsEmpty() && IsSeparator(folder[folder.Length() - 1]))
        folder = folder.Left(folder.Length() - 1);
    int last = FindLastAddressSeparator(folder);
    if (last >= 0)
        projectFolder = folder.Left(last);
    return project;
}

CUnicodeString GetExportDestinationText(const CUnicodeString& destinationId,
                                        const CExportOptions* options, TExportType type) {
    // A stored id wins over the options, which may be null then: "Main|7" is shown as "Main".
    if (!destinationId.IsEmpty()) {
        int bar = destinationId.Find(u'|');
        return bar < 0 ? destinationId : destinationId.Left(bar);
    }
    if (!options)
        return {};
    switch (type) {
    case etFolder:
        return options->FolderOptions.Path;
    case etFTP: {
        const CUnicodeString& url = options->FTPOptions.URL;
        CUrlParts parts;
        // A URL that doesn't parse must not stop a history or log entry, so it is shown unchanged.
        try {
            parts.Parse(url);
        } catch (const VObj::CException&) {
            return url;
        }
        // Put together from host and path alone; no other part of the URL is shown.
        return u"ftp://" + parts.HostName + parts.UrlPath;
    }
    case etHL:
        return u"HL: " + GetHLDestinationText(options->HLOptions);
    case etGW:
        return u"GW: " + VObj::FileSystem::Merge(options->GWOptions.ServerLocation,
                                                 options->GWOptions.Workflow);
    }
    VOBJ_INTERNAL_ERROR();
}
