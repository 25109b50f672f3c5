/*
 * Talks to an FTP server through one libcurl handle that keeps the logged-in connection between
 * requests. Connect creates the handle, logs in and records the folder the server starts in; the
 * file and folder operations need that open connection. They turn a name into an absolute path,
 * build a request and pass it to Perform, which sets the handle up anew, runs it on the calling
 * thread and turns a failure into an exception. libcurl calls back into the object for replies,
 * upload data, listings and the cancel check. Cancel merely sets a flag that the progress callback
 * and the next request look at.
 */
#include "platform/inet/FtpConnection.h"

#include "platform/inet/InternetException.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/File.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/inet.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

using VObj::CUnicodeString;

namespace Internet {

namespace {

// What the system's FTP client waited: a minute to connect, for a reply,
// and with no byte moving.
constexpr long TimeoutSeconds = 60;
// A listing larger than this is refused rather than held.
constexpr size_t MaxListingBytes = 64 * 1024 * 1024;

// curl_global_init has to be complete before a handle is made; when two first connections come at
// once, the second waits here.
void InitializeLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// FTP commands end with a line break, and names go into MKD, RNFR and the like as they are. A line
// break in a name would split the command in two, so Resolve refuses such names.
bool HasControlCharacter(const CUnicodeString& text) {
    for (int i = 0; i < text.Length(); ++i)
        if (text[i] < 0x20 || text[i] == 0x7F)
            return true;
    return false;
}

// The text with its control characters as blanks, for messages.
CUnicodeString Printable(CUnicodeString text) {
    for (int i = 0; i < text.Length(); ++i)
        if (text[i] < 0x20 || text[i] == 0x7F)
            text[i] = u' ';
    return text;
}

bool IsHostCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'-' || c == u'.' || c == u'_';
}

bool IsIpv6Character(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') ||
           c == u':' || c == u'.';
}

// The host as a URL names it (an IPv6 address in brackets); nothing else
// may reach the URL.
std::string UrlHost(const CUnicodeString& server) {
    CUnicodeString host = server;
    if (host.StartsWith(u"[") && host.EndsWith(u"]"))
        host = host.Mid(1, host.Length() - 2);
    // A colon marks an IPv6 address and selects the narrower set of characters. "[::1]" loses its
    // brackets, passes and gets them back; "a/b" and an empty host are refused.
    bool ipv6 = host.Find(u':') >= 0, valid = !host.IsEmpty();
    for (int i = 0; i < host.Length() && valid; ++i)
        valid = ipv6 ? IsIpv6Character(host[i]) : IsHostCharacter(host[i]);
    if (!valid)
        VObj::GenerateCheck(ERR_PL_INTERNET_BAD_HOST, Printable(server));
    return ipv6 ? "[" + host.ToUtf8() + "]" : host.ToUtf8();
}

// Percent-escaped path segments, joined by "/".
std::string EscapedSegments(const std::string& path) {
    std::string out;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        // Empty segments are left out, and escaping one segment at a time keeps the slashes
        // between them: "/a//b c" becomes "a/b%20c".
        if (end > start) {
            char* escaped = curl_easy_escape(nullptr, path.data() + start, int(end - start));
            if (!escaped)
                throw std::bad_alloc();
            if (!out.empty())
                out += '/';
            out += escaped;
            curl_free(escaped);
        }
        start = end + 1;
    }
    return out;
}

// One request to the server.
struct CRequest {
    std::string Url;
    CUnicodeString Subject; // what the failure text names
    bool NoBody = false;
    std::vector<std::string> Commands;
    // The pointers and the view are borrowed: what they refer to has to last until Perform
    // returns. With UploadFile set, UploadData is ignored.
    VObj::CBaseFile* UploadFile = nullptr;
    std::string_view UploadData;
    bool Upload = false;
    std::string* Listing = nullptr;
    bool Login = false;
};

} // namespace

// The state of one connection, with the callbacks libcurl runs during Perform. A non-null m_curl
// is what makes the connection open; host, user and mode are kept because Perform sets them again
// for each request.
class CFtpConnection::CImpl {
public:
    ~CImpl() { Close(); }

    void Close() {
        if (m_curl)
            curl_easy_cleanup(m_curl);
        m_curl = nullptr;
    }

    CURL* m_curl = nullptr;
    std::string m_host;
    CUnicodeString m_server;
    int32_t m_port = 21;
    std::string m_user;
    std::string m_password;
    // May change to false during the connection, when Perform falls back to active mode.
    bool m_passive = false;
    // An absolute path with no control characters; relative names are put after it.
    CUnicodeString m_current;
    // Atomic, as Cancel may come from another thread while a request runs. Once set it ends later
    // requests as well, until Connect clears it.
    std::atomic<bool> m_cancelled{false};
    std::function<bool()> m_keepGoing;

    CUnicodeString Resolve(const CUnicodeString& name) const;
    std::string RootUrl() const;
    std::string FolderUrl(const CUnicodeString& folder) const;
    std::string FileUrl(const CUnicodeString& file) const;
    CUnicodeString DisplayUrl(const CUnicodeString& path) const;
    // A request for a URL whose failure names the remote path.
    CRequest NewRequest(std::string url, const CUnicodeString& path) const;
    // Commands on absolute paths, sent right after the login: they need no
    // folder change and no transfer.
    void RunCommands(const CUnicodeString& path, std::vector<std::string> commands);
    void Perform(const CRequest& request);

private:
    [[noreturn]] void Raise(CURLcode code, const CRequest& request);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnRead(char* buffer, size_t size, size_t count, void* self);
    static size_t OnWrite(char* data, size_t size, size_t count, void* self);
    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    // State of the request that runs.
    const CRequest* m_request = nullptr;
    size_t m_uploaded = 0;
    std::string m_lastReply;
    std::exception_ptr m_callbackError;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
};

CUnicodeString CFtpConnection::CImpl::Resolve(const CUnicodeString& name) const {
    if (name.IsEmpty() || HasControlCharacter(name))
        VObj::GenerateCheck(ERR_PL_INTERNET_BAD_NAME, Printable(name));
    // With the current folder "/in", "a.tif" becomes "/in/a.tif", while "/out/a.tif" stays as it
    // is. The slash is put back below if normalizing took it away, since the callers count on an
    // absolute path.
    CUnicodeString path = name.StartsWith(u"/") ? name : m_current + u"/" + name;
    path = VObj::FileSystem::NormalizePath(path);
    return path.StartsWith(u"/") ? path : u"/" + path;
}

std::string CFtpConnection::CImpl::RootUrl() const {
    return "ftp://" + m_host + ":" + std::to_string(m_port) + "/";
}

// Absolute paths: the first segment "%2F" is the root, so the one CWD the
// library sends names the whole folder.
std::string CFtpConnection::CImpl::FolderUrl(const CUnicodeString& folder) const {
    // "/in/a b" gives "%2F/in/a%20b/" after the host and port, the root itself "%2F/". The slash
    // at the end marks a folder; without it the last segment would be taken for a file.
    const std::string segments = EscapedSegments(folder.ToUtf8());
    return RootUrl() + "%2F" + (segments.empty() ? "" : "/" + segments) + "/";
}

std::string CFtpConnection::CImpl::FileUrl(const CUnicodeString& file) const {
    // For "/a.tif" the separator is at 0, so the folder part is empty and FolderUrl gives the
    // root. The path "/" has no name after its separator and does not meet the condition below.
    const int slash = VObj::FileSystem::FindLastSeparator(file);
    VOBJ_VERIFY(slash >= 0 && slash + 1 < file.Length());
    return FolderUrl(file.Left(slash)) + EscapedSegments(file.Mid(slash + 1).ToUtf8());
}

CUnicodeString CFtpConnection::CImpl::DisplayUrl(const CUnicodeString& path) const {
    // Shows neither user nor password, as the text ends up in messages. The port appears when it
    // is not 21.
    CUnicodeString url = u"ftp://" + CUnicodeString::FromUtf8(m_host);
    if (m_port != 21)
        url += u":" + VObj::UnicodeStr(m_port);
    return url + (path.StartsWith(u"/") ? path : u"/" + path);
}

CRequest CFtpConnection::CImpl::NewRequest(std::string url, const CUnicodeString& path) const {
    CRequest request;
    request.Url = std::move(url);
    request.Subject = DisplayUrl(path);
    return request;
}

void CFtpConnection::CImpl::RunCommands(const CUnicodeString& path,
                                        std::vector<std::string> commands) {
    CRequest request = NewRequest(RootUrl(), path);
    request.NoBody = true;
    request.Commands = std::move(commands);
    Perform(request);
}

size_t CFtpConnection::CImpl::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* impl = static_cast<CImpl*>(self);
    // The data has no terminating zero, so its length comes from size * count. "230-Welcome" is a
    // middle line of a longer reply and is passed over, "230 Done" is kept. A later reply replaces
    // it, so a failure is explained by the last one.
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    // The last line of a reply: three digits and a blank.
    if (line.size() >= 4 && std::isdigit(uint8_t(line[0])) && std::isdigit(uint8_t(line[1])) &&
        std::isdigit(uint8_t(line[2])) && line[3] == ' ')
        impl->m_lastReply = line;
    return size * count;
}

size_t CFtpConnection::CImpl::OnRead(char* buffer, size_t size, size_t count, void* self) {
    auto* impl = static_cast<CImpl*>(self);
    const CRequest& request = *impl->m_request;
    const size_t room = size * count;
    try {
        if (request.UploadFile)
            return request.UploadFile->Read(buffer, room);
        const size_t n = std::min(room, request.UploadData.size() - impl->m_uploaded);
        std::memcpy(buffer, request.UploadData.data() + impl->m_uploaded, n);
        impl->m_uploaded += n;
        return n;
    } catch (...) {
        // Nothing may unwind through the library.
        impl->m_callbackError = std::current_exception();
        return CURL_READFUNC_ABORT;
    }
}

size_t CFtpConnection::CImpl::OnWrite(char* data, size_t size, size_t count, void* self) {
    auto* impl = static_cast<CImpl*>(self);
    std::string* listing = impl->m_request->Listing;
    // Data that was not asked for is reported as taken; a smaller count would make the library
    // fail the request.
    if (!listing)
        return size * count;
    // Taking less than was offered ends the transfer with a write error, which Perform passes to
    // Raise.
    if (listing->size() + size * count > MaxListingBytes)
        return 0;
    try {
        listing->append(data, size * count);
    } catch (...) {
        impl->m_callbackError = std::current_exception();
        return 0;
    }
    return size * count;
}

// The library calls this again and again while a request runs, also when no data moves, so a
// cancel is noticed during a wait. A non-zero answer makes curl_easy_perform return
// CURLE_ABORTED_BY_CALLBACK.
int CFtpConnection::CImpl::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* impl = static_cast<CImpl*>(self);
    if (impl->m_cancelled)
        return 1;
    try {
        if (impl->m_keepGoing && !impl->m_keepGoing()) {
            impl->m_cancelled = true;
            return 1;
        }
    } catch (...) {
        impl->m_callbackError = std::current_exception();
        return 1;
    }
    return 0;
}

void CFtpConnection::CImpl::Perform(const CRequest& request) {
    VOBJ_VERIFY(m_curl != nullptr);
    // A cancel between two requests is noticed here, before the next one sends anything.
    if (m_cancelled)
        VObj::ThrowUserException();
    // A reset keeps the logged-in connection; every request sets all it uses.
    curl_easy_reset(m_curl);
    CURL* c = m_curl;
    curl_easy_setopt(c, CURLOPT_URL, request.Url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    // Keeps the library from using signals for its timeouts, which does not go with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, TimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, TimeoutSeconds);
    // Together these two give up when less than one byte a second moves for 60 seconds.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, TimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    if (!m_user.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, m_user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, m_password.c_str());
    }
    // Active mode: the server connects back to this machine, and "-" takes the machine's default
    // address. Without this option the library uses passive mode.
    if (!m_passive)
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &CImpl::OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &CImpl::OnWrite);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &CImpl::OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);

    curl_slist* commands = nullptr;
    for (const std::string& command : request.Commands) {
        // curl_slist_append copies the text and answers null when memory runs out, leaving the old
        // list as it was; hence the second pointer, so that the list can still be freed.
        curl_slist* more = curl_slist_append(commands, command.c_str());
        if (!more) {
            curl_slist_free_all(commands);
            throw std::bad_alloc();
        }
        commands = more;
    }
    if (commands)
        curl_easy_setopt(c, CURLOPT_QUOTE, commands);
    if (request.NoBody)
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    if (request.Upload) {
        const int64_t size = request.UploadFile ? request.UploadFile->GetLength()
                                                : int64_t(request.UploadData.size());
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, &CImpl::OnRead);
        curl_easy_setopt(c, CURLOPT_READDATA, this);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    }
    // Asks for names alone, which ListNames can take apart; a full listing has a form that differs
    // between servers.
    if (request.Listing)
        curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 1L);

    // Whatever a request before this one left behind is cleared, or a failure could be explained
    // with an old reply or error text.
    m_request = &request;
    m_uploaded = 0;
    m_lastReply.clear();
    m_callbackError = nullptr;
    m_errorBuffer[0] = 0;
    const CURLcode code = curl_easy_perform(c);
    // The handle keeps the pointer to the list and not a copy, so it is taken out before the list
    // is freed.
    curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(commands);
    m_request = nullptr;
    // Comes before the look at code: after an exception in a callback the code tells only that the
    // callback stopped the transfer.
    if (m_callbackError)
        std::rethrow_exception(std::exchange(m_callbackError, nullptr));
    if (code == CURLE_ABORTED_BY_CALLBACK)
        VObj::ThrowUserException();
    // A server that refuses passive mode may allow active mode: the
    // transfer goes again that way, and so does the rest of the connection.
    // Nothing was transferred: the refusal comes before the transfer's
    // command.
    const bool passiveRefused =
        code == CURLE_FTP_WEIRD_PASV_REPLY || code == CURLE_FTP_WEIRD_227_FORMAT;
    // Requests with commands are left out, since their commands have already run and would run
    // twice. The repeat happens once at most, because m_passive is false from then on.
    if (passiveRefused && m_passive && (request.Upload || request.Listing) &&
        request.Commands.empty()) {
        m_passive = false;
        if (request.UploadFile)
            request.UploadFile->SeekToBegin();
        if (request.Listing)
            request.Listing->clear();
        Perform(request);
        return;
    }
    if (code != CURLE_OK)
        Raise(code, request);
}

// The library's result and the server's reply become the one exception
// of this layer.
void CFtpConnection::CImpl::Raise(CURLcode code, const CRequest& request) {
    // The order of the tests decides the text: memory first, then a refused login, then a reply of
    // 400 or more with its text, and last the library's own words. A 550 for a missing file thus
    // quotes the server, a timeout without such a reply quotes the library.
    long reply = 0;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &reply);
    const CUnicodeString replyText = Printable(CUnicodeString::FromUtf8(m_lastReply));
    if (code == CURLE_OUT_OF_MEMORY)
        throw std::bad_alloc();
    if (code == CURLE_LOGIN_DENIED || (request.Login && reply == 530))
        throw CInternetException(code, int32_t(reply), ERR_PL_INTERNET_LOGIN_REFUSED,
                                 DisplayUrl(u"/"),
                                 m_user.empty() ? CUnicodeString(u"anonymous")
                                                : Printable(CUnicodeString::FromUtf8(m_user)),
                                 replyText);
    if (reply >= 400 && !replyText.IsEmpty())
        throw CInternetException(code, int32_t(reply), ERR_PL_INTERNET_SERVER_REFUSED,
                                 request.Subject, replyText);
    std::string detail = curl_easy_strerror(code);
    if (m_errorBuffer[0])
        detail += std::string(" (") + m_errorBuffer + ")";
    throw CInternetException(code, int32_t(reply), ERR_PL_INTERNET_CONNECTION_FAILED,
                             request.Subject, Printable(CUnicodeString::FromUtf8(detail)));
}

// --- CFtpConnection --------------------------------------------------------

CFtpConnection::CFtpConnection() : m_impl(std::make_unique<CImpl>()) {}

CFtpConnection::~CFtpConnection() = default;

void CFtpConnection::Connect(const CUnicodeString& server, int32_t port, const CUnicodeString& user,
                             const CUnicodeString& password, unsigned flags) {
    VOBJ_VERIFY(!IsOpen());
    VOBJ_VERIFY(port >= 0 && port <= 65535);
    CImpl& impl = *m_impl;
    impl.m_host = UrlHost(server);
    impl.m_server = server;
    impl.m_port = port == 0 ? 21 : port;
    impl.m_user = user.ToUtf8();
    impl.m_password = password.ToUtf8();
    impl.m_passive = (flags & flagPassive) != 0;
    impl.m_cancelled = false;
    InitializeLibrary();
    impl.m_curl = curl_easy_init();
    if (!impl.m_curl)
        throw std::bad_alloc();
    try {
        CRequest request = impl.NewRequest(impl.RootUrl(), u"/");
        request.NoBody = true;
        request.Login = true;
        impl.Perform(request);
        char* entry = nullptr;
        curl_easy_getinfo(impl.m_curl, CURLINFO_FTP_ENTRY_PATH, &entry);
        // The start folder is what relative names are resolved against; without a usable absolute
        // path from the server it is the root. The text belongs to the handle and is copied here.
        impl.m_current = entry && entry[0] == '/'
                             ? VObj::FileSystem::NormalizePath(CUnicodeString::FromUtf8(entry))
                             : CUnicodeString(u"/");
        if (impl.m_current.IsEmpty() || HasControlCharacter(impl.m_current))
            impl.m_current = u"/";
    } catch (...) {
        // The handle exists by now, so IsOpen would answer true after a failed login if it were
        // kept.
        impl.Close();
        throw;
    }
}

void CFtpConnection::Open(const CUnicodeString& server, int32_t port,
                          const CUnicodeString& initialFolder, const CUnicodeString& user,
                          const CUnicodeString& password, unsigned flags) {
    Connect(server, port, user, password, flags);
    if (!initialFolder.IsEmpty())
        SetCurrentDirectory(initialFolder);
}

bool CFtpConnection::IsOpen() const {
    return m_impl->m_curl != nullptr;
}

void CFtpConnection::Close() {
    m_impl->Close();
}

void CFtpConnection::CreateDirectory(const CUnicodeString& name) {
    VOBJ_VERIFY(IsOpen());
    const CUnicodeString path = m_impl->Resolve(name);
    m_impl->RunCommands(path, {"MKD " + path.ToUtf8()});
}

void CFtpConnection::RemoveDirectory(const CUnicodeString& name) {
    VOBJ_VERIFY(IsOpen());
    const CUnicodeString path = m_impl->Resolve(name);
    m_impl->RunCommands(path, {"RMD " + path.ToUtf8()});
}

CUnicodeString CFtpConnection::GetCurrentDirectory() const {
    VOBJ_VERIFY(IsOpen());
    return m_impl->m_current;
}

void CFtpConnection::SetCurrentDirectory(const CUnicodeString& name) {
    VOBJ_VERIFY(IsOpen());
    const CUnicodeString path = m_impl->Resolve(name);
    // The library changes to the folder: the server's answer tells whether
    // it is there.
    CRequest request = m_impl->NewRequest(m_impl->FolderUrl(path), path);
    request.NoBody = true;
    m_impl->Perform(request);
    // Set after Perform, so a refused change leaves the old folder in force.
    m_impl->m_current = path;
}

void CFtpConnection::PutFile(const CUnicodeString& localPath, const CUnicodeString& remoteName,
                             unsigned) {
    VOBJ_VERIFY(IsOpen());
    const CUnicodeString path = m_impl->Resolve(remoteName);
    VObj::CFile file(localPath, VObj::CFile::modeRead);
    CRequest request = m_impl->NewRequest(m_impl->FileUrl(path), path);
    request.Upload = true;
    request.UploadFile = &file;
    m_impl->Perform(request);
}

void CFtpConnection::PutData(std::string_view bytes, const CUnicodeString& remoteName) {
    VOBJ_VERIFY(IsOpen());
    const CUnicodeString path = m_impl->Resolve(remoteName);
    CRequest request = m_impl->NewRequest(m_impl->FileUrl(path), path);
    request.Upload = true;
    request.UploadData = bytes;
    m_impl->Perform(request);
}

void CFtpConnection::DeleteFile(const CUnicodeString& name) {
    VOBJ_VERIFY(IsOpen());
    const CUnicodeString path = m_impl->Resolve(name);
    m_impl->RunCommands(path, {"DELE " + path.ToUtf8()});
}

void CFtpConnection::RenameFile(const CUnicodeString& from, const CUnicodeString& to) {
    VOBJ_VERIFY(IsOpen());
    const CUnicodeString source = m_impl->Resolve(from), target = m_impl->Resolve(to);
    // A refused RNFR ends the list, so RNTO is then not sent. A failure names the old path,
    // whichever of the two was refused.
    m_impl->RunCommands(source, {"RNFR " + source.ToUtf8(), "RNTO " + target.ToUtf8()});
}

std::vector<CUnicodeString> CFtpConnection::ListNames(const CUnicodeString& folder) {
    VOBJ_VERIFY(IsOpen());
    const CUnicodeString path = folder.IsEmpty() ? m_impl->m_current : m_impl->Resolve(folder);
    std::string listing;
    CRequest request = m_impl->NewRequest(m_impl->FolderUrl(path), path);
    request.Listing = &listing;
    try {
        m_impl->Perform(request);
    } catch (const CInternetException& e) {
        // Some servers answer a listing of an empty folder with "450 No
        // files found".
        if (e.GetReplyCode() != 450)
            throw;
        listing.clear();
    }
    std::vector<CUnicodeString> names;
    size_t start = 0;
    // Lines may end in LF or CR LF, and the last one may have no end: "a.tif", CR LF, "/in/b.tif"
    // gives the names "a.tif" and "b.tif".
    while (start < listing.size()) {
        size_t end = listing.find('\n', start);
        if (end == std::string::npos)
            end = listing.size();
        std::string line = listing.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Some servers give the folder in front of each name.
        const size_t slash = line.rfind('/');
        if (slash != std::string::npos)
            line = line.substr(slash + 1);
        if (!line.empty() && line != "." && line != "..")
            names.push_back(CUnicodeString::FromUtf8(line));
        start = end + 1;
    }
    return names;
}

// The check runs inside OnProgress, on the thread of the request; answering false cancels. The
// member has no lock, so it is to be set between requests.
void CFtpConnection::SetCancelCheck(std::function<bool()> keepGoing) {
    m_impl->m_keepGoing = std::move(keepGoing);
}

void CFtpConnection::Cancel() {
    // Returns at once; the running request ends at its next progress call with a user exception.
    m_impl->m_cancelled = true;
}

CUnicodeString CFtpConnection::GetDisplayUrl(const CUnicodeString& name) const {
    VOBJ_VERIFY(IsOpen());
    return m_impl->DisplayUrl(name.IsEmpty() ? m_impl->m_current : m_impl->Resolve(name));
}

} // namespace Internet
