#pragma once

#include "foundation/Array.h"
#include "foundation/EnumItem.h"
#include "platform/veltobj/UnicodeString.h"
#include "platform/xml/Element.h"
#include "workspace/ExportType.h"
#include "workspace/ImageSavingOptions.h"
#include "workspace/RegistrationParam.h"

#include <cstdint>

// How the FTP export logs in.
enum TLoginType {
    ltAnonymous = 0,
    ltAuthorized = 1,
};

// "Anonymous", "Authorized".
extern const VObj::CEnumItem LoginTypeNames[];

// The settings of the four export destinations. Plain value types; the
// registration parameters of every destination are name and value pairs
// (their short form). Each Serialize reads or writes its own element
// inside the parent; loading without that element leaves the record as it
// is, and a value that does not convert raises ERR_XML_UNCONVERTABLE_VALUE.

// Export to a folder: the element "ToFolder".
class CFolderExportOptions {
public:
    CImageSavingOptions ImageSavingOptions;
    VObj::CUnicodeString Path; // the folder the batch folder is made in
    CRegistrationParams RegistrationParams;
    VObj::CUnicodeString BatchTypeName;
    bool ShowBeforeExport = true; // the export command shows these options first

    bool operator==(const CFolderExportOptions&) const = default;

    void Serialize(Xml::CElement parent, bool loading);
};

// Export to an FTP site: the element "ToFTP". The password is kept in clear
// in memory and written in its protected form.
class CFTPExportOptions {
public:
    CImageSavingOptions ImageSavingOptions;
    VObj::CUnicodeString URL;
    TLoginType LoginType = ltAnonymous;
    VObj::CUnicodeString Login;
    VObj::CUnicodeString Password;
    CRegistrationParams RegistrationParams;
    VObj::CUnicodeString BatchTypeName;
    bool ShowBeforeExport = true;

    bool operator==(const CFTPExportOptions&) const = default;

    void Serialize(Xml::CElement parent, bool loading);
};

// Export to the capture server: the element "ToHollinder".
// LocalProjectPath is the stored project address: the server address, "/"
// and the project path, optionally followed by ";" user ";" and the
// password in its protected form (SplitServerProjectAddress).
class CHLExportOptions {
public:
    VObj::CUnicodeString LocalProjectPath;
    int32_t BatchTypeID = 0; // the server's batch-type id; 0: the server's default
    bool SpecifyRegistrationParameters = false;
    CRegistrationParams RegistrationParameters;
    VObj::CUnicodeString BatchName;
    VObj::CUnicodeString BatchDescription;
    bool ShowBeforeExport = true;

    bool operator==(const CHLExportOptions&) const = default;

    void Serialize(Xml::CElement parent, bool loading);
};

// Export to the recognition server: the element "ToGlyphwork".
class CGWExportOptions {
public:
    VObj::CUnicodeString ServerLocation;
    VObj::CUnicodeString Workflow;
    bool ShowBeforeExport = true;

    bool operator==(const CGWExportOptions&) const = default;

    void SetServerLocation(const VObj::CUnicodeString& location) { ServerLocation = location; }
    void Serialize(Xml::CElement parent, bool loading);
};

// The four destinations of a batch type or of an export task.
class CExportOptions {
public:
    CFolderExportOptions FolderOptions;
    CFTPExportOptions FTPOptions;
    CHLExportOptions HLOptions;
    CGWExportOptions GWOptions;

    bool operator==(const CExportOptions&) const = default;

    // The child element "ExportOptions" holding "ToFolder", "ToFTP",
    // "ToHollinder" and "ToGlyphwork" in this order.
    void Serialize(Xml::CElement parent, bool loading);
    // Only the part of one destination type, as a child of `parent`; the
    // other parts are left alone. A type outside the four is an internal
    // error.
    void SerializeOfType(Xml::CElement parent, bool loading, TExportType type);

    // Mends what a file the station did not write may hold and an export
    // would refuse (CImageSavingOptions::MendUnusableValues for the folder
    // and FTP destinations), with notes appended to `notes`.
    void MendUnusableValues(VObj::CArray<VObj::CUnicodeString>& notes);
};
