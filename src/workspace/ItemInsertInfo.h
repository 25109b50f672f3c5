#pragma once

#include "platform/veltobj/UnicodeString.h"
#include "workspace/PageSourceInfo.h"
#include "workspace/Priority.h"
#include "workspace/RegistrationParam.h"
#include "workspace/WorkspaceItem.h"

#include <cstdint>

// The records from which a batch inserts documents and pages: new ones,
// and those an undo event brings back. With FirstChild set, Position names
// the parent (the batch, or for a page also a document) and the item
// becomes its first child; otherwise Position names the item after which
// it goes. A position whose batch index is -1 means right after the item
// the previous record of the same call inserted.

class CDocumentInsertInfo {
public:
    int32_t Serial = -1;
    VObj::CUnicodeString Name;
    TPriority Priority = prNormal;
    VObj::CUnicodeString Barcode;
    CRegistrationParams RegistrationParams;
    TItemPosition Position;
    bool FirstChild = false;
};

class CPageInsertInfo {
public:
    int32_t RawId = -1;
    int32_t RawIndex = 0;
    int32_t ImageId = -1;
    int32_t ImageRevision = 0;
    CPageSourceInfo Source;
    TItemPosition Position;
    bool FirstChild = false;
};
