/*
 * Keeps single settings as text in INI files through QSettings. The setup type and the root choose
 * the file; the section and value name choose the key in it. GetString and SetString work out the
 * path first, then hold g_storeLock while a fresh QSettings does the access. A value that is not
 * stored falls back to GetDefaultString.
 */
#include "platform/veltobj/SetupBase.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/File.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/veltobj.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cerrno>
#include <mutex>
#include <utility>

namespace VObj {

namespace {

std::mutex g_storeLock; // the root, and one store access at a time
CUnicodeString g_root = u"Software\\Tovin\\PaperlaneHL\\1.0";

QString ToQ(const CUnicodeString& text) {
    return QString::fromUtf16(text.c_str(), text.Length());
}

CUnicodeString FromQ(const QString& text) {
    return CUnicodeString(
        std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
}

bool IsInstallationScope(int setupType) {
    return setupType == SetupInstallation || setupType == SetupInstallationShared;
}

// Turns the root into a file path: empty parts and a leading "Software" are dropped, the others
// become folders and the last one names the file. "Software\A\B" gives "A/B.ini" below the
// configuration folder.
CUnicodeString FilePathFor(const CUnicodeString& root, int setupType) {
    CUnicodeString relative;
    int start = 0;
    bool first = true;
    while (start <= root.Length()) {
        int end = root.Find(u'\\', start);
        CUnicodeString part = root.Mid(start, end < 0 ? -1 : end - start);
        // Goes past the end when no separator is left, which stops the loop.
        start = end < 0 ? root.Length() + 1 : end + 1;
        if (part.IsEmpty() || (first && part.EqualsNoCase(u"Software"))) {
            first = false;
            continue;
        }
        first = false;
        // Each part must be a plain name, so ".." or a '/' in the root fails here and cannot lead
        // out of the base folder.
        VOBJ_VERIFY(FileSystem::CheckName(part));
        relative = FileSystem::Merge(relative, part);
    }
    VOBJ_VERIFY(!relative.IsEmpty());
    int base = IsInstallationScope(setupType) ? FileSystem::sfConfigDirs : FileSystem::sfConfigHome;
    // The extension is appended as text, so a last part "1.0" becomes "1.0.ini" and keeps its own
    // dot.
    return FileSystem::Merge(FileSystem::GetSpecialFolder(base), relative) + u".ini";
}

// A section is a registry path; the store separates groups with '/'.
QString KeyOf(const CUnicodeString& section, const CUnicodeString& valueName) {
    // Section "A\B" with value "C" gives "A/B/C"; an empty section leaves the bare value name.
    CUnicodeString key = section;
    key.Replace(u'\\', u'/');
    if (!key.IsEmpty() && !key.EndsWith(u"/"))
        key += u'/';
    return ToQ(key + valueName);
}

// QSettings reports trouble through its status only, so callers run this after each access to turn
// it into a raised error.
void CheckStatus(const QSettings& settings, const CUnicodeString& path) {
    switch (settings.status()) {
    case QSettings::NoError:
        return;
    case QSettings::AccessError:
        ThrowFileException(EACCES, path);
    case QSettings::FormatError:
        GenerateCheck(ERR_BAD_ARCHIVE, path);
    }
}

// The user's file may hold credentials: it is made private before the first
// write, and the store keeps the mode of an existing file when it rewrites it.
void PrepareFile(const CUnicodeString& path, int setupType) {
    bool user = !IsInstallationScope(setupType);
    FileSystem::MakeDir(FileSystem::GetDir(path), user ? 0700 : 0755);
    if (user && !FileSystem::Exists(path)) {
        CFile file;
        // Another process may create the file after the Exists test. EEXIST then means that the
        // file is there, which is all that is needed.
        if (!file.TryOpen(path, CFile::modeWrite | CFile::modeCreate | CFile::modeExclusive,
                          0600) &&
            errno != EEXIST)
            ThrowFileException(errno, path);
    }
}

} // namespace

void SetSetupRoot(const CUnicodeString& root) {
    std::lock_guard lock(g_storeLock);
    g_root = root;
}

CUnicodeString GetSetupRoot() {
    std::lock_guard lock(g_storeLock);
    return g_root;
}

CUnicodeString GetSetupFilePath(int setupType) {
    return FilePathFor(GetSetupRoot(), setupType);
}

CSetupBase::CSetupBase(CUnicodeString section, CUnicodeString valueName, int setupType)
    : m_section(std::move(section)), m_valueName(std::move(valueName)), m_setupType(setupType) {}

CSetupBase::~CSetupBase() = default;

CUnicodeString CSetupBase::GetDefaultString() const {
    return {};
}

CUnicodeString CSetupBase::GetString() const {
    CUnicodeString path = GetSetupFilePath(m_setupType);
    QVariant value;
    {
        std::lock_guard lock(g_storeLock);
        QSettings settings(ToQ(path), QSettings::IniFormat);
        value = settings.value(KeyOf(m_section, m_valueName));
        // Checked before the default is considered, so an unreadable file raises and does not pass
        // for a missing value.
        CheckStatus(settings, path);
    }
    // Invalid means that the key is absent; a stored empty text is valid and is returned as it is.
    if (!value.isValid())
        return GetDefaultString();
    // A hand-written value with unquoted commas reads as a list.
    if (value.typeId() == QMetaType::QStringList)
        return FromQ(value.toStringList().join(u','));
    return FromQ(value.toString());
}

void CSetupBase::SetString(const CUnicodeString& text) {
    // Fetched before locking, because GetSetupRoot takes g_storeLock itself and the mutex is not
    // recursive.
    CUnicodeString path = GetSetupFilePath(m_setupType);
    std::lock_guard lock(g_storeLock);
    PrepareFile(path, m_setupType);
    QSettings settings(ToQ(path), QSettings::IniFormat);
    settings.setValue(KeyOf(m_section, m_valueName), ToQ(text));
    // Writes now, so that CheckStatus can see a failure; left to the destructor, the write would
    // come after the check.
    settings.sync();
    CheckStatus(settings, path);
}

} // namespace VObj
