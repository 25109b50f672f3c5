#pragma once

#include "foundation/EnumItem.h"
#include "platform/xml/Element.h"

// Where a batch is exported to.
enum TExportType {
    etFolder = 0,
    etFTP = 1,
    etHL = 2, // the capture server
    etGW = 3, // the recognition server
};

// "Folder", "FTP", "HL", "GW".
extern const VObj::CEnumItem ExportTypeNames[];

// The attribute "Type" of an element, by name. Loading answers false and
// leaves the value when the attribute is absent, and raises
// ERR_XML_UNCONVERTABLE_VALUE for a name the table lacks.
bool SerializeExportTypeAttribute(Xml::CElement element, bool loading, TExportType& type);
