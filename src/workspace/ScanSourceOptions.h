#pragma once

#include "foundation/Array.h"
#include "foundation/EnumItem.h"
#include "platform/veltobj/UnicodeString.h"
#include "platform/xml/Element.h"

#include <cstdint>

// The kind of source a batch type scans from.
enum TScanSourceType {
    sstIsis = 0,
    sstTwain = 1,
    sstWia = 2,
    sstVirtualScan = 3, // the image files of a folder
};

// How a scanner is driven.
enum TScanUIType {
    suiNative = 0,    // the driver's own interface
    suiHollinder = 1, // the station's scan dialog
};

// "Isis", "Twain", "Wia", "VirtualScan".
extern const VObj::CEnumItem ScanSourceTypeNames[];
// "Native", "Hollinder".
extern const VObj::CEnumItem ScanUITypeNames[];

// The largest side-file id; ids run from 0 to it, -1 means none.
inline constexpr int32_t MaxBatchTypeFileId = 65535;

// Where the pages of a batch type come from, and the id of its side files
// (scan profile, driver profile, preview). Plain value type.
class CScanSourceOptions {
public:
    int32_t ScanID = -1; // side-file id; -1: none
    TScanSourceType SourceType = sstVirtualScan;
    VObj::CUnicodeString SourceName;        // the scanner, or the folder of a VirtualScan
    bool RemoveLoadedFiles = false;         // VirtualScan: move imported files out of the folder
    bool ShowOptionsBeforeScanning = false; // scanners: driver settings before each scan
    TScanUIType ScanUIType = suiHollinder;  // scanners

    friend bool operator==(const CScanSourceOptions&, const CScanSourceOptions&) = default;

    // Into the batch type's own element: attribute "ScanID" ("ID" for the
    // old profile elements, legacy), written when not -1; attribute
    // "SourceType"; child "SourceName"; then for VirtualScan the child
    // "RemoveLoadedFiles", for scanners the attribute "ScanUIType" and the
    // child "ShowOptionsBeforeScanning". The branch follows the source type
    // just read, so a file takes the branch it was written with.
    void Serialize(Xml::CElement element, bool loading, bool legacy);

    // A file the station did not write may hold a side-file id outside
    // 0..MaxBatchTypeFileId: it becomes -1 (no side files), with a note of
    // what was changed appended to `notes`.
    void MendUnusableValues(VObj::CArray<VObj::CUnicodeString>& notes);
};
