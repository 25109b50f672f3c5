#include "server/SessionCacheFile.h"

#include "platform/net/Crypto.h"
#include "platform/veltobj/Archive.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "platform/veltobj/Warning.h"
#include "server/ServerSettings.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

constexpr size_t kKeySize = 32;
std::atomic<int> retryAttempts{512};
std::atomic<int> retryWait{100};

// The per-user key of the file names, made on first use.
std::string GetNameKey(const VObj::CUnicodeString& dataFolder) {
    VObj::CFile file(VObj::FileSystem::Merge(dataFolder, u"SessionCacheKey"),
                     VObj::CFile::modeReadWrite | VObj::CFile::modeCreate |
                         VObj::CFile::modeNoTruncate | VObj::CFile::lockExclusive,
                     0600);
    std::string key(kKeySize, '\0');
    if (file.GetLength() == static_cast<int64_t>(kKeySize) &&
        file.Read(key.data(), kKeySize) == kKeySize)
        return key;
    key = Net::Crypto::RandomBytes(kKeySize);
    file.SetLength(0);
    file.SeekToBegin();
    file.Write(key.data(), key.size());
    file.Flush();
    return key;
}

} // namespace

CSessionCacheFile::~CSessionCacheFile() {
    Close();
}

void CSessionCacheFile::SetRetryPolicy(int attempts, int waitMilliseconds) {
    retryAttempts = attempts;
    retryWait = waitMilliseconds;
}

VObj::CUnicodeString CSessionCacheFile::MakePath(const VObj::CUnicodeString& url,
                                                 const VObj::CUnicodeString& user,
                                                 const VObj::CUnicodeString& password) {
    int colon = url.Find(u':');
    if (colon < 0 || url.Length() <= colon + 3 || url.Mid(colon, 3) != u"://")
        VOBJ_INTERNAL_ERROR();
    VObj::CUnicodeString scheme = url.Left(colon).Lower();
    VObj::CUnicodeString name = url.Mid(colon + 3);
    // The address becomes one file name, never a path.
    if (!VObj::FileSystem::CheckName(scheme) || !VObj::FileSystem::CheckName(name))
        VOBJ_INTERNAL_ERROR();
    VObj::CUnicodeString dataFolder = ServerSettings::GetDataFolder();
    if (!user.IsEmpty() || !password.IsEmpty()) {
        std::string credentials = user.ToUtf8() + '\0' + password.ToUtf8();
        name += u"-";
        name += VObj::CUnicodeString::FromUtf8(
            Net::Crypto::ToHex(Net::Crypto::HmacSha256(GetNameKey(dataFolder), credentials))
                .substr(0, 32));
    }
    return VObj::FileSystem::Merge(VObj::FileSystem::Merge(dataFolder, scheme), name);
}

void CSessionCacheFile::Open(const VObj::CUnicodeString& url, const VObj::CUnicodeString& user,
                             const VObj::CUnicodeString& password) {
    Close();
    VObj::CUnicodeString path = MakePath(url, user, password);
    VObj::FileSystem::MakeDir(VObj::FileSystem::GetDir(path), 0700);
    m_lock.Open(path + u".lock",
                VObj::CFile::modeReadWrite | VObj::CFile::modeCreate | VObj::CFile::modeNoTruncate,
                0600);
    for (int attempt = 0;; ++attempt) {
        if (m_lock.TryLock(true))
            break;
        if (attempt >= retryAttempts) {
            m_lock.Close();
            VObj::Warning(VObj::CFileException(EWOULDBLOCK, path));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(retryWait.load()));
    }
    m_path = path;
}

CSessionCacheFile::CContent CSessionCacheFile::Read() {
    if (!IsOpen())
        VObj::ThrowFileException(EWOULDBLOCK, m_path);
    if (!VObj::FileSystem::AccessFile(m_path))
        return CContent();
    std::string bytes = VObj::FileSystem::ReadFileBytes(m_path);
    VObj::CMemoryFile memory(std::move(bytes), m_path);
    try {
        VObj::CArchive archive(memory, VObj::CArchive::Load);
        VObj::CUnicodeString text;
        if (!archive.ReadUnicodeString(text))
            return CContent();
        return ParseContent(text);
    } catch (const VObj::CCheckException&) {
        // A damaged file counts as none; it is rewritten with the new state.
        return CContent();
    }
}

void CSessionCacheFile::Rewrite(const CContent& content) {
    VOBJ_VERIFY(IsOpen());
    VObj::CMemoryFile memory;
    {
        VObj::CArchive archive(memory, VObj::CArchive::Store);
        archive << FormatContent(content);
        archive.Close();
    }
    VObj::FileSystem::WriteFileAtomic(m_path, memory.GetData(), 0600);
}

void CSessionCacheFile::Delete() {
    if (IsOpen())
        VObj::FileSystem::RemoveIgnoreErrors(m_path);
    Close();
}

void CSessionCacheFile::Close() {
    if (m_lock.IsOpen()) {
        m_lock.Unlock();
        m_lock.Close();
    }
}

CSessionCacheFile::CContent CSessionCacheFile::ParseContent(const VObj::CUnicodeString& text) {
    CContent content;
    int point = text.Find(u'.');
    if (point < 0)
        return content;
    VObj::CUnicodeString rest = text.Left(point);
    int semicolon = rest.Find(u';');
    if (semicolon < 0)
        return content;
    if (!rest.Left(semicolon).Value(content.SessionId))
        return content;
    rest = rest.Mid(semicolon + 1);
    int second = rest.Find(u';');
    if (second < 0) {
        rest.Value(content.Count);
    } else {
        rest.Left(second).Value(content.Count);
        rest.Mid(second + 1).Value(content.OpenTaskId);
    }
    return content;
}

VObj::CUnicodeString CSessionCacheFile::FormatContent(const CContent& content) {
    VObj::CUnicodeString text =
        VObj::UnicodeStr(content.SessionId) + u";" + VObj::UnicodeStr(content.Count);
    if (content.OpenTaskId != -1)
        text += u";" + VObj::UnicodeStr(content.OpenTaskId);
    return text + u".";
}
