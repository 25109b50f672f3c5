/*
 * Gives tests a private directory tree and points HOME and the XDG variables into it. The
 * constructor makes the folder, File and Write build paths under it, and the destructor removes
 * the tree. The fixture passes its folder to IsolateEnvironment in SetUp, before a test body runs.
 */
#include "support/TempFolder.h"

#include "platform/veltobj/FileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace TestSupport {

CTempFolder::CTempFolder() {
    std::string pattern = VObj::FileSystem::GetTemporaryDir().ToUtf8() + "/paperlane-test-XXXXXX";
    // mkdtemp fills in the six X characters in place, so it needs the string's own writable
    // buffer.
    char* made = ::mkdtemp(pattern.data());
    if (!made)
        throw std::runtime_error("cannot create a temporary folder");
    m_path = VObj::CUnicodeString::FromUtf8(made);
}

CTempFolder::~CTempFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path.ToUtf8(), ec);
}

VObj::CUnicodeString CTempFolder::File(const VObj::CUnicodeString& name) const {
    return VObj::FileSystem::Merge(m_path, name);
}

VObj::CUnicodeString CTempFolder::Write(const VObj::CUnicodeString& name,
                                        std::string_view bytes) const {
    VObj::CUnicodeString path = File(name);
    // A name may hold subfolders: "a/b.txt" needs "a" before ofstream can create the file.
    std::filesystem::create_directories(std::filesystem::path(path.ToUtf8()).parent_path());
    std::ofstream out(path.ToUtf8(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

void CIsolatedEnvironment::SetUp() {
    IsolateEnvironment(m_root.PathUtf8());
}

void IsolateEnvironment(const std::string& root) {
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", "home"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_STATE_HOME", "home/.local/state"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_RUNTIME_DIR", "run"},
        {"XDG_CONFIG_DIRS", "etc/xdg"},
    };
    for (const auto& [name, sub] : folders) {
        std::string path = root + "/" + sub;
        std::filesystem::create_directories(path);
        // XDG expects the runtime folder to be open to its owner alone.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        ::setenv(name, path.c_str(), 1);
    }
}

void CIsolatedEnvironment::TearDown() {}

} // namespace TestSupport
