#pragma once

#include "foundation/Array.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstdint>

// The station's records of capture-server data: plain copyable values,
// converted from and to the web service's records by
// CHollinderServicesProxy.

struct CServerProject {
    VObj::CUnicodeString Name;
    VObj::CUnicodeString Guid;
};

struct CServerPropertyDef {
    VObj::CUnicodeString Name;
    bool IsRequired = false;
};

struct CServerBatchType {
    int32_t Id = 0;
    VObj::CUnicodeString Name;
    VObj::CArray<CServerPropertyDef> PropertyDefs;
};

struct CNamedValue {
    VObj::CUnicodeString Name;
    VObj::CUnicodeString Value;
};

struct CServerBatch {
    int32_t Id = 0;
    VObj::CUnicodeString Name;
    int32_t BatchTypeId = 0;
    int32_t Priority = 0; // the server's scale, -2 to 2
    VObj::CUnicodeString Description;
    VObj::CArray<CNamedValue> Properties;
};

// A task of the capture server offered for rescanning, with its batch.
struct CRescanTask {
    int32_t Id = 0;
    int32_t ProjectId = 0;
    VObj::CUnicodeString CreationTimeText;
    uint32_t Status = 0;
    int32_t Priority = 0;
    int32_t BatchPriority = 0;
    VObj::CUnicodeString BatchName;
    VObj::CUnicodeString Comment;
    VObj::CArray<CNamedValue> Properties;
};

struct CServerDocument {
    int32_t Id = 0; // not sent
    VObj::CUnicodeString ExternalId;
    int32_t Priority = 0;
    bool ExcludeFromAutomaticAssembling = false;
    VObj::CArray<CNamedValue> Properties;
};

struct CServerPage {
    VObj::CUnicodeString SourceFileName;
    int32_t SourcePageNumber = 0;
    VObj::CUnicodeString SourceDetails;
};
