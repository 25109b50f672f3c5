/*
 * Reads and writes a batch type as XML through one routine for both directions, with a separate
 * repair pass that loading does not start itself.
 */
#include "workspace/BatchType.h"

#include "foundation/XmlSerialization.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/batchtypes.h"

void CBatchType::Serialize(Xml::CElement element, bool loading) {
    if (loading || !UID.IsEmpty())
        SerializeAttributeValue(element, loading, UID, u"UID");
    if (loading || !Name.IsEmpty())
        SerializeChildValue(element, loading, Name, u"Name");
    if (loading || !Description.IsEmpty())
        SerializeChildValue(element, loading, Description, u"Description");
    ScanSourceOptions.Serialize(element, loading, false);
    SeparationOptions.Serialize(element, loading);
    ImageProcessingOptions.Serialize(element, loading);
    SerializeAttributeValue(element, loading, ExportType, u"ExportType", ExportTypeNames);
    ExportOptions.Serialize(element, loading);
    // False is left out of the file, so loading into an object that already holds true keeps true;
    // a fresh object starts with false.
    if (loading || UseTypeExportOptions)
        SerializeAttributeValue(element, loading, UseTypeExportOptions, u"UseTypeExportOptions");
    RegistrationParameters.Serialize(element, loading, false, false);
    DocumentRegistrationParameters.Serialize(element, loading, false, true);
    PageSizeCheckingOptions.Serialize(element, loading);
}

void CBatchType::MendUnusableValues(VObj::CArray<VObj::CUnicodeString>& notes) {
    VObj::CArray<VObj::CUnicodeString> changes;
    ScanSourceOptions.MendUnusableValues(changes);
    SeparationOptions.MendUnusableValues(changes);
    ExportOptions.MendUnusableValues(changes);
    // The options report into a local list first, so only their texts get this type's name and
    // notes already in the caller's list stay untouched.
    for (const VObj::CUnicodeString& change : changes)
        notes.Add(VObj::GetMessageText(MSG_PL_BATCH_TYPE_VALUE_MENDED, Name, change));
}
