#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <cstdint>

// The settings the capture-server client reads, in one place: section,
// value name and default of each are fixed here.
namespace ServerSettings {

// Shell\LogServer: the server that receives the station log.
VObj::CUnicodeString GetLogServer();
void SetLogServer(const VObj::CUnicodeString& address);
// Shell\StationID: the station's name in every log record.
VObj::CUnicodeString GetStationId();
void SetStationId(const VObj::CUnicodeString& id);
// Shell\ServersAuth: the stored user and password of the log server.
void GetServersCredentials(VObj::CUnicodeString& user, VObj::CUnicodeString& password);
void SetServersCredentials(const VObj::CUnicodeString& user, const VObj::CUnicodeString& password);

// Controller\Soap\MaxBlobSize (15728640, read once): a packed block must
// stay below it.
int32_t GetMaxBlobSize();
void SetMaxBlobSize(int32_t bytes);
// Controller\Soap\CompressBlobsNorm (80, read once): percent of the file's
// length a compressed block must stay under; 0 or less switches
// compression off.
int32_t GetCompressBlobsNorm();
void SetCompressBlobsNorm(int32_t percent);
// Controller\Soap\ServiceNamespace: the web service's namespace URI.
VObj::CUnicodeString GetServiceNamespace();
void SetServiceNamespace(const VObj::CUnicodeString& uri);

// Controller\ATLServer\DisableCertificateVerification (false, read once).
bool GetDisableCertificateVerification();
void SetDisableCertificateVerification(bool disable);
// Controller\ATLServer\ClientCertificatesFolder (""): the folder of client
// certificate files offered to servers that ask for one; empty for none.
VObj::CUnicodeString GetClientCertificatesFolder();
void SetClientCertificatesFolder(const VObj::CUnicodeString& folder);
// Controller\ATLServer\NtlmUserFile (""): the identity file NTLM signs in
// with where no user and password are given; empty for none.
VObj::CUnicodeString GetNtlmUserFile();
void SetNtlmUserFile(const VObj::CUnicodeString& path);

// The station's data folder, created 0700 when missing.
VObj::CUnicodeString GetDataFolder();

// The settings read once back to their defaults (tests; writes the store).
void ResetToDefaults();

} // namespace ServerSettings
