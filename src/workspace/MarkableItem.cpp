/*
 * Records which export tasks delivered an item as a set of ids and carries that set through one
 * XML attribute, where a missing attribute and an empty set mean the same thing.
 */
#include "workspace/MarkableItem.h"

#include "foundation/IndexSet.h"
#include "foundation/XmlSerialization.h"

void CMarkableItem::SetExportedBy(int32_t taskId, bool exported) {
    if (exported)
        m_exportedBy.Set(taskId);
    else
        m_exportedBy.Delete(taskId);
}

void CMarkableItem::SerializeExportedBy(Xml::CElement element, bool loading) {
    if (loading) {
        VObj::CUnicodeString tasks;
        m_exportedBy.DeleteAll();
        if (GetXmlAttribute(element, u"ExportedByTasks", tasks))
            StringToIndexSet(tasks, m_exportedBy);
    } else if (!m_exportedBy.IsEmpty()) {
        SetXmlAttribute(element, u"ExportedByTasks", IndexSetToString(m_exportedBy));
    }
}
