#include "server/ServerSettings.h"

#include "platform/veltobj/FileSystem.h"

#include <mutex>

// The settings store of the foundation is not in place yet; until then the
// values live in the process with their defaults.
namespace ServerSettings {

namespace {

constexpr int32_t kDefaultMaxBlobSize = 15728640;
constexpr int32_t kDefaultCompressBlobsNorm = 80;
constexpr char16_t kDefaultServiceNamespace[] = u"urn:HollinderWebService";

struct CValues {
    VObj::CUnicodeString LogServer;
    VObj::CUnicodeString StationId;
    VObj::CUnicodeString ServersUser;
    VObj::CUnicodeString ServersPassword;
    int32_t MaxBlobSize = kDefaultMaxBlobSize;
    int32_t CompressBlobsNorm = kDefaultCompressBlobsNorm;
    VObj::CUnicodeString ServiceNamespace = kDefaultServiceNamespace;
    bool DisableCertificateVerification = false;
    VObj::CUnicodeString ClientCertificatesFolder;
    VObj::CUnicodeString NtlmUserFile;
};

std::mutex lock;
CValues values;

template <typename T>
T Read(T CValues::*field) {
    std::lock_guard<std::mutex> guard(lock);
    return values.*field;
}

template <typename T>
void Write(T CValues::*field, const T& value) {
    std::lock_guard<std::mutex> guard(lock);
    values.*field = value;
}

} // namespace

VObj::CUnicodeString GetLogServer() {
    return Read(&CValues::LogServer);
}
void SetLogServer(const VObj::CUnicodeString& address) {
    Write(&CValues::LogServer, address);
}
VObj::CUnicodeString GetStationId() {
    return Read(&CValues::StationId);
}
void SetStationId(const VObj::CUnicodeString& id) {
    Write(&CValues::StationId, id);
}

void GetServersCredentials(VObj::CUnicodeString& user, VObj::CUnicodeString& password) {
    std::lock_guard<std::mutex> guard(lock);
    user = values.ServersUser;
    password = values.ServersPassword;
}

void SetServersCredentials(const VObj::CUnicodeString& user, const VObj::CUnicodeString& password) {
    std::lock_guard<std::mutex> guard(lock);
    values.ServersUser = user;
    values.ServersPassword = password;
}

int32_t GetMaxBlobSize() {
    return Read(&CValues::MaxBlobSize);
}
void SetMaxBlobSize(int32_t bytes) {
    Write(&CValues::MaxBlobSize, bytes);
}
int32_t GetCompressBlobsNorm() {
    return Read(&CValues::CompressBlobsNorm);
}
void SetCompressBlobsNorm(int32_t percent) {
    Write(&CValues::CompressBlobsNorm, percent);
}
VObj::CUnicodeString GetServiceNamespace() {
    return Read(&CValues::ServiceNamespace);
}
void SetServiceNamespace(const VObj::CUnicodeString& uri) {
    Write(&CValues::ServiceNamespace, uri);
}

bool GetDisableCertificateVerification() {
    return Read(&CValues::DisableCertificateVerification);
}
void SetDisableCertificateVerification(bool disable) {
    Write(&CValues::DisableCertificateVerification, disable);
}
VObj::CUnicodeString GetClientCertificatesFolder() {
    return Read(&CValues::ClientCertificatesFolder);
}
void SetClientCertificatesFolder(const VObj::CUnicodeString& folder) {
    Write(&CValues::ClientCertificatesFolder, folder);
}
VObj::CUnicodeString GetNtlmUserFile() {
    return Read(&CValues::NtlmUserFile);
}
void SetNtlmUserFile(const VObj::CUnicodeString& path) {
    Write(&CValues::NtlmUserFile, path);
}

VObj::CUnicodeString GetDataFolder() {
    VObj::CUnicodeString folder = VObj::FileSystem::GetApplicationDataPath();
    VObj::FileSystem::MakeDir(folder, 0700);
    return folder;
}

void ResetToDefaults() {
    std::lock_guard<std::mutex> guard(lock);
    values = CValues();
}

} // namespace ServerSettings
