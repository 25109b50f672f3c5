#pragma once

#include "platform/veltobj/UnicodeString.h"

#include <cstdint>

// Beside every batch-types file lies its profiles folder with the side
// files of its batch types: per side-file id the scan profile
// "<id>.prf", the driver's own profile "<id>.ntp" and the preview
// "<id>.prv". The station's own side files live in the profiles folder of
// the application's batch-types file. The file itself is written and read
// by CBatchTypeCollection::Save and Load.

// The temporary batch-types file of transfers to and from the capture
// server: "TmpBatchTypes.xml" in the data folder.
inline constexpr const char16_t* TemporaryBatchTypesFileName = u"TmpBatchTypes.xml";
VObj::CUnicodeString GetTemporaryBatchTypesFilePath();

// The profiles folder of a batch-types file (the application's when the
// path is empty): the path with the extension "spr". Not created.
VObj::CUnicodeString GetDefaultProfilesFolder(const VObj::CUnicodeString& batchTypesFilePath);
// The scan profile ("prf", or the driver's "ntp" when native) of a
// side-file id in the folder, the station's profiles folder when empty.
VObj::CUnicodeString GetScanProfilePath(int32_t id, bool native,
                                        const VObj::CUnicodeString& folder);
// The preview ("prv") of a side-file id, with the same folder rule.
VObj::CUnicodeString GetScanPreviewPath(int32_t id, const VObj::CUnicodeString& folder);
// The three side files of an id in a folder, in the order scan profile,
// driver profile, preview.
inline constexpr int BatchTypeSideFileCount = 3;
VObj::CUnicodeString GetBatchTypeSideFilePath(int32_t id, int which,
                                              const VObj::CUnicodeString& folder);
// Whether a name taken from a file or a server may name a side file: the
// station's own pattern, a decimal id 0..65535 without leading zeros, a
// dot and "prf", "ntp" or "prv". Such a name is one path component and
// stays inside the folder it is joined to.
bool IsBatchTypeSideFileName(const VObj::CUnicodeString& name);
