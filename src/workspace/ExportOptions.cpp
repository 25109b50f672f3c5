/*
 * Reads and writes the settings of the four export types as XML. Each type has an element of its
 * own and one Serialize for both directions, so the order and names of the values are the same
 * either way. CExportOptions runs them all under a common element or just one directly under a
 * given parent, and passes requests to mend image settings on.
 */
#include "workspace/ExportOptions.h"

#include "foundation/PasswordScrambling.h"
#include "foundation/XmlSerialization.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/batchtypes.h"

using VObj::CUnicodeString;

// These names are stored in the file, so renaming one makes existing files unreadable for that
// value. The null entry ends the table.
const VObj::CEnumItem LoginTypeNames[] = {
    {ltAnonymous, u"Anonymous"},
    {ltAuthorized, u"Authorized"},
    {0, nullptr},
};

void CFolderExportOptions::Serialize(Xml::CElement parent, bool loading) {
    Xml::CElement element = GetOrCreateChildElement(parent, loading, u"ToFolder");
    // Without the element there is nothing to load, and the options keep the values they had. The
    // other types do the same.
    if (!element)
        return;
    SerializeAttributeValue(element, loading, ShowBeforeExport, u"ShowBeforeExport");
    SerializeChildValue(element, loading, Path, u"Path");
    ImageSavingOptions.Serialize(element, loading);
    RegistrationParams.Serialize(element, loading, true, false);
    SerializeChildValue(element, loading, BatchTypeName, u"BatchTypeName");
}

void CFTPExportOptions::Serialize(Xml::CElement parent, bool loading) {
    Xml::CElement element = GetOrCreateChildElement(parent, loading, u"ToFTP");
    if (!element)
        return;
    SerializeAttributeValue(element, loading, ShowBeforeExport, u"ShowBeforeExport");
    SerializeChildValue(element, loading, URL, u"URL");
    SerializeAttributeValue(element, loading, LoginType, u"LoginType", LoginTypeNames);
    SerializeChildValue(element, loading, Login, u"Login");
    // Only the protected form reaches the file; it is never trimmed.
    CUnicodeString stored = loading ? CUnicodeString() : ScramblePassword(Password, true);
    // The call runs in both directions; only a load that found a value goes on to unscramble it.
    // Otherwise Password stays unchanged.
    if (SerializeChildValue(element, loading, stored, u"Password") && loading)
        Password = ScramblePassword(stored, false);
    ImageSavingOptions.Serialize(element, loading);
    RegistrationParams.Serialize(element, loading, true, false);
    SerializeChildValue(element, loading, BatchTypeName, u"BatchTypeName");
}

void CHLExportOptions::Serialize(Xml::CElement parent, bool loading) {
    Xml::CElement element = GetOrCreateChildElement(parent, loading, u"ToHollinder");
    if (!element)
        return;
    SerializeAttributeValue(element, loading, ShowBeforeExport, u"ShowBeforeExport");
    SerializeChildValue(element, loading, LocalProjectPath, u"LocalProjectPath");
    SerializeChildValue(element, loading, BatchTypeID, u"BatchTypeID");
    SerializeChildValue(element, loading, BatchName, u"BatchName");
    SerializeChildValue(element, loading, BatchDescription, u"BatchDescription");
    SerializeChildValue(element, loading, SpecifyRegistrationParameters,
                        u"SpecifyRegistrationParameters");
    RegistrationParameters.Serialize(element, loading, true, false);
}

// This type writes no image settings and no registration parameters, only where to deliver and to
// which workflow.
void CGWExportOptions::Serialize(Xml::CElement parent, bool loading) {
    Xml::CElement element = GetOrCreateChildElement(parent, loading, u"ToGlyphwork");
    if (!element)
        return;
    SerializeAttributeValue(element, loading, ShowBeforeExport, u"ShowBeforeExport");
    SerializeChildValue(element, loading, ServerLocation, u"ServerLocation");
    SerializeChildValue(element, loading, Workflow, u"Workflow");
}

// Puts the type's element directly under the parent, without the "ExportOptions" element that
// Serialize adds. What one of the two wrote must be read back by the same one.
void CExportOptions::SerializeOfType(Xml::CElement parent, bool loading, TExportType type) {
    switch (type) {
    case etFolder:
        FolderOptions.Serialize(parent, loading);
        return;
    case etFTP:
        FTPOptions.Serialize(parent, loading);
        return;
    case etHL:
        HLOptions.Serialize(parent, loading);
        return;
    case etGW:
        GWOptions.Serialize(parent, loading);
        return;
    }
    // Reached only with a value outside the four types, since each case returns.
    VOBJ_INTERNAL_ERROR();
}

void CExportOptions::Serialize(Xml::CElement parent, bool loading) {
    Xml::CElement element = GetOrCreateChildElement(parent, loading, u"ExportOptions");
    if (!element)
        return;
    // All four are stored, whichever is in use, so the settings of the others survive a save and a
    // load.
    FolderOptions.Serialize(element, loading);
    FTPOptions.Serialize(element, loading);
    HLOptions.Serialize(element, loading);
    GWOptions.Serialize(element, loading);
}

// Only the folder and FTP types have image settings to mend. The name passed along tells in the
// notes which export a changed value belongs to; notes are added to the caller's list.
void CExportOptions::MendUnusableValues(VObj::CArray<CUnicodeString>& notes) {
    FolderOptions.ImageSavingOptions.MendUnusableValues(
        VObj::GetMessageText(MSG_PL_FOLDER_EXPORT_NAME), notes);
    FTPOptions.ImageSavingOptions.MendUnusableValues(VObj::GetMessageText(MSG_PL_FTP_EXPORT_NAME),
                                                     notes);
}
