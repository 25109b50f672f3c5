#pragma once

#include "foundation/Array.h"
#include "platform/veltobj/UnicodeString.h"
#include "platform/xml/Element.h"
#include "workspace/ExportOptions.h"
#include "workspace/ExportType.h"
#include "workspace/ImageProcessingOptions.h"
#include "workspace/PageSizeCheckingOptions.h"
#include "workspace/RegistrationParam.h"
#include "workspace/ScanSourceOptions.h"
#include "workspace/SeparationOptions.h"

// A named profile that fixes what happens to the pages of a batch: where
// they come from, how they are separated and named, processed and checked,
// which registration parameters batches and documents carry and where the
// batch goes. Plain value type, copied member by member; the UID and the
// side-file id (ScanSourceOptions.ScanID) are copied too, so a copy that
// is to live beside its original needs its own of both.
class CBatchType {
public:
    VObj::CUnicodeString UID; // empty only for the default batch type
    VObj::CUnicodeString Name;
    VObj::CUnicodeString Description;
    CScanSourceOptions ScanSourceOptions;
    CSeparationOptions SeparationOptions;
    CImageProcessingOptions ImageProcessingOptions;
    TExportType ExportType = etFolder;
    CExportOptions ExportOptions;
    bool UseTypeExportOptions = false;          // export with these options, not the default type's
    CRegistrationParams RegistrationParameters; // of a batch
    CRegistrationParams DocumentRegistrationParameters; // of a document
    CPageSizeCheckingOptions PageSizeCheckingOptions;

    bool operator==(const CBatchType&) const = default;

    // Reads or writes one "Type" element of a batch-types file (or the
    // workspace's "DefaultBatchType"): "UID" (attribute, when not empty),
    // "Name" and "Description" (children, when not empty), the scan source
    // into the element itself, "SeparationOptions", "ImageProcessingOptions",
    // "ExportType" (attribute, by name), "ExportOptions",
    // "UseTypeExportOptions" (attribute, when true), both parameter lists
    // in their full form (when not empty) and "PageSizeCheckingOptions".
    // Absent values keep what they hold; a value that does not convert
    // raises ERR_XML_UNCONVERTABLE_VALUE with the values before it read.
    void Serialize(Xml::CElement element, bool loading);

    // Mends what a file the station did not write may hold and would later
    // break an export or the page adder: a side-file id out of range, a
    // separation every 0 pages, an image format in a colour it cannot be
    // saved in. Appends one text per change, naming the batch type.
    void MendUnusableValues(VObj::CArray<VObj::CUnicodeString>& notes);
};
