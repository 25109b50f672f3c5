/*
 * Saves and loads one partly finished export task, with its export type deciding which
 * destination's options go along.
 */
#include "workspace/PartlyExportTask.h"

#include "foundation/XmlSerialization.h"

void CPartlyExportTask::Serialize(Xml::CElement element, bool loading) {
    SerializeAttributeValue(element, loading, TaskID, u"TaskID");
    SerializeChildValue(element, loading, ResultPath, u"ResultPath");
    // The emptiness test applies to saving only; loading has to try the element whatever the
    // member holds.
    if (loading || !ItemToRemove.IsEmpty())
        SerializeChildValue(element, loading, ItemToRemove, u"ItemToRemove");
    if (loading || DestID != -1)
        SerializeChildValue(element, loading, DestID, u"DestID");
    SerializeChildValue(element, loading, Time, u"Time");
    SerializeChildValue(element, loading, Reason, u"Reason");
    // Must come before the options below, which are read for the type just loaded.
    SerializeAttributeValue(element, loading, LastExportType, u"LastExportType", ExportTypeNames);

    Xml::CElement options = GetOrCreateChildElement(element, loading, u"ExportOptions");
    if (!options)
        return;
    ExportOptions.SerializeOfType(options, loading, LastExportType);
}
