/*
 * Maps the export types to their names and reads or writes that name as an element's attribute.
 */
#include "workspace/ExportType.h"

#include "foundation/XmlSerialization.h"

const VObj::CEnumItem ExportTypeNames[] = {
    {etFolder, u"Folder"}, {etFTP, u"FTP"}, {etHL, u"HL"}, {etGW, u"GW"}, {0, nullptr},
};

bool SerializeExportTypeAttribute(Xml::CElement element, bool loading, TExportType& type) {
    return SerializeAttributeValue(element, loading, type, u"Type", ExportTypeNames);
}
