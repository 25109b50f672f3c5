#include "workspace/PartlyExportTask.h"

#include "foundation/XmlSerialization.h"
#include "platform/veltobj/Exception.h"

void CPartlyExportTask::Serialize(Xml::CElement element, bool loading) {
    SerializeAttributeValue(element, loading, TaskID, u"TaskID");
    SerializeChildValue(element, loading, ResultPath, u"ResultPath");
    if (loading || !ItemToRemove.IsEmpty())
        SerializeChildValue(element, loading, ItemToRemove, u"ItemToRemove");
    if (loading || DestID != -1)
        SerializeChildValue(element, loading, DestID, u"DestID");
    SerializeChildValue(element, loading, Time, u"Time");
    SerializeChildValue(element, loading, Reason, u"Reason");
    SerializeAttributeValue(element, loading, LastExportType, u"LastExportType", ExportTypeNames);

    Xml::CElement options = GetOrCreateChildElement(element, loading, u"ExportOptions");
    if (!options)
        return;
    switch (LastExportType) {
    case etFolder:
        ExportOptions.FolderOptions.Serialize(options, loading);
        break;
    case etFTP:
        ExportOptions.FTPOptions.Serialize(options, loading);
        break;
    case etHL:
        ExportOptions.HLOptions.Serialize(options, loading);
        break;
    case etGW:
        ExportOptions.GWOptions.Serialize(options, loading);
        break;
    default:
        VOBJ_INTERNAL_ERROR();
    }
}
