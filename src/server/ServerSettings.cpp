#include "server/ServerSettings.h"

#include "foundation/PasswordScrambling.h"
#include "foundation/Setup.h"
#include "foundation/SharedDefs.h"

namespace ServerSettings {

namespace {

constexpr char16_t kSoap[] = u"Controller\\Soap";
constexpr char16_t kAtlServer[] = u"Controller\\ATLServer";
constexpr int32_t kDefaultMaxBlobSize = 15728640;
constexpr int32_t kDefaultCompressBlobsNorm = 80;
// The namespace the capture server's web service speaks.
constexpr char16_t kDefaultServiceNamespace[] = u"urn:HollinderWebService";

VObj::CSetup<VObj::CUnicodeString> logServer(SettingSectionShell, SettingLogServer, u"");
VObj::CSetup<VObj::CUnicodeString> stationId(SettingSectionShell, SettingStationId, u"");
VObj::CSetup<VObj::CUnicodeString> serversAuth(SettingSectionShell, SettingServersAuth, u"");
VObj::CCacheSetup<int32_t> maxBlobSize(kSoap, u"MaxBlobSize", kDefaultMaxBlobSize);
VObj::CCacheSetup<int32_t> compressBlobsNorm(kSoap, u"CompressBlobsNorm",
                                             kDefaultCompressBlobsNorm);
VObj::CSetup<VObj::CUnicodeString> serviceNamespace(kSoap, u"ServiceNamespace",
                                                    kDefaultServiceNamespace);
VObj::CCacheSetup<bool> disableCertificateVerification(kAtlServer,
                                                       u"DisableCertificateVerification", false);
VObj::CSetup<VObj::CUnicodeString> clientCertificatesFolder(kAtlServer, u"ClientCertificatesFolder",
                                                            u"");
VObj::CSetup<VObj::CUnicodeString> ntlmUserFile(kAtlServer, u"NtlmUserFile", u"");

} // namespace

VObj::CUnicodeString GetLogServer() {
    return logServer.Get();
}
void SetLogServer(const VObj::CUnicodeString& address) {
    logServer.Set(address);
}
VObj::CUnicodeString GetStationId() {
    return stationId.Get();
}
void SetStationId(const VObj::CUnicodeString& id) {
    stationId.Set(id);
}

void GetServersCredentials(VObj::CUnicodeString& user, VObj::CUnicodeString& password) {
    ::GetServersCredentials(user, password);
}

void SetServersCredentials(const VObj::CUnicodeString& user, const VObj::CUnicodeString& password) {
    serversAuth.Set(user.IsEmpty() && password.IsEmpty()
                        ? VObj::CUnicodeString()
                        : user + u";" + ScramblePassword(password, true));
}

int32_t GetMaxBlobSize() {
    return maxBlobSize.Get();
}
void SetMaxBlobSize(int32_t bytes) {
    maxBlobSize.Set(bytes);
}
int32_t GetCompressBlobsNorm() {
    return compressBlobsNorm.Get();
}
void SetCompressBlobsNorm(int32_t percent) {
    compressBlobsNorm.Set(percent);
}
VObj::CUnicodeString GetServiceNamespace() {
    return serviceNamespace.Get();
}
void SetServiceNamespace(const VObj::CUnicodeString& uri) {
    serviceNamespace.Set(uri);
}

bool GetDisableCertificateVerification() {
    return disableCertificateVerification.Get();
}
void SetDisableCertificateVerification(bool disable) {
    disableCertificateVerification.Set(disable);
}
VObj::CUnicodeString GetClientCertificatesFolder() {
    return clientCertificatesFolder.Get();
}
void SetClientCertificatesFolder(const VObj::CUnicodeString& folder) {
    clientCertificatesFolder.Set(folder);
}
VObj::CUnicodeString GetNtlmUserFile() {
    return ntlmUserFile.Get();
}
void SetNtlmUserFile(const VObj::CUnicodeString& path) {
    ntlmUserFile.Set(path);
}

VObj::CUnicodeString GetDataFolder() {
    VObj::CUnicodeString folder = ::GetDataFolder();
    MakeStationFolder(folder);
    return folder;
}

void ResetToDefaults() {
    // Only the cached values outlive a change of the settings store.
    maxBlobSize.Set(kDefaultMaxBlobSize);
    compressBlobsNorm.Set(kDefaultCompressBlobsNorm);
    disableCertificateVerification.Set(false);
}

} // namespace ServerSettings
