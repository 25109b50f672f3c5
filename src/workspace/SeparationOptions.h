#pragma once

#include "foundation/Array.h"
#include "foundation/EnumItem.h"
#include "platform/veltobj/UnicodeString.h"
#include "platform/xml/Element.h"
#include "workspace/EmptyPageDetectionOptions.h"
#include "workspace/Priority.h"

#include <cstdint>

// When a new batch is started while pages arrive.
enum TBatchSeparationType {
    bstNever = 0,
    bstScanningIsInitiated = 1, // at the first page of every scan or import run
    bstEveryNPages = 2,
    bstEvent = 3,
};

// The event chosen with bstEvent.
enum TBatchSeparationEvent {
    bseNewBatch = 0,
    bseEmptyFeeder = 1,
};

// When a new document is started while pages arrive.
enum TDocSeparationType {
    dstNever = 0,
    dstOnePerBatch = 1,
    dstEveryNPages = 2,
    dstEvent = 3,
};

// The kind of separator page of dstEvent. Stored as "Local" (barcode) and
// "Remote" (empty page); the patch code is written "Local" and the "no
// event" value "Remote", so they read back as 0 and 1.
enum TDocSeparationEvent {
    dseBarcode = 0,
    dseEmptyPage = 1,
    dsePatchCode = 2, // never detected
    dseNone = 3,
};

extern const VObj::CEnumItem BatchSeparationTypeNames[];
extern const VObj::CEnumItem BatchSeparationEventNames[];
extern const VObj::CEnumItem DocSeparationTypeNames[];
extern const VObj::CEnumItem DocSeparationEventNames[];

// Naming schemas, priorities and separation rules of a batch type. Plain
// value type; the empty-page block is copied whole.
class CSeparationOptions {
public:
    VObj::CUnicodeString BatchNamingSchema;
    TPriority BatchPriority = prNormal;
    TBatchSeparationType BatchSeparationType = bstScanningIsInitiated;
    int32_t PagesInBatchCount = 0; // at least 1 when bstEveryNPages is used
    TBatchSeparationEvent BatchSeparationEvent = bseNewBatch;
    VObj::CUnicodeString DocumentNamingSchema;
    TPriority DocumentPriority = prNormal;
    TDocSeparationType DocSeparationType = dstNever;
    int32_t PagesInDocCount = 0; // at least 1 when dstEveryNPages is used
    TDocSeparationEvent DocSeparationEvent = dseNone;
    bool DeleteSeparationPages = false;
    uint32_t BarcodeType = 0x40000;    // barcode kinds, in the barcode reader's bits
    VObj::CUnicodeString BarcodeValue; // empty: any value
    CEmptyPageDetectionOptions EmptyPageDetectionOptions;

    friend bool operator==(const CSeparationOptions&, const CSeparationOptions&) = default;

    // The child element "SeparationOptions" of the parent: priorities and
    // separation kinds as attributes by name (a priority only when it is
    // not Normal), the rest as child elements, then the empty-page block.
    // Loading without the element reads nothing.
    void Serialize(Xml::CElement parent, bool loading);

    // A file the station did not write may ask for a new batch or document
    // every 0 pages (or fewer), which the page adder refuses as a broken
    // invariant: such a count becomes 1, with a note appended to `notes`.
    void MendUnusableValues(VObj::CArray<VObj::CUnicodeString>& notes);
};
