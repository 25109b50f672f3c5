/*
 * Saves and loads the settings of a scan source, whose type decides which of them are stored, and
 * resets unusable scan ids.
 */
#include "workspace/ScanSourceOptions.h"

#include "foundation/XmlSerialization.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/batchtypes.h"

const VObj::CEnumItem ScanSourceTypeNames[] = {
    {sstIsis, u"Isis"}, {sstTwain, u"Twain"}, {sstWia, u"Wia"}, {sstVirtualScan, u"VirtualScan"},
    {0, nullptr},
};

const VObj::CEnumItem ScanUITypeNames[] = {
    {suiNative, u"Native"},
    {suiHollinder, u"Hollinder"},
    {0, nullptr},
};

void CScanSourceOptions::Serialize(Xml::CElement element, bool loading, bool legacy) {
    if (loading || ScanID != -1)
        SerializeAttributeValue(element, loading, ScanID, legacy ? u"ID" : u"ScanID");
    // Has to be read before the branch below: a Twain source goes on to its scan UI settings, a
    // VirtualScan one to RemoveLoadedFiles.
    SerializeAttributeValue(element, loading, SourceType, u"SourceType", ScanSourceTypeNames);
    SerializeChildValue(element, loading, SourceName, u"SourceName");
    if (SourceType == sstVirtualScan) {
        SerializeChildValue(element, loading, RemoveLoadedFiles, u"RemoveLoadedFiles");
    } else {
        SerializeAttributeValue(element, loading, ScanUIType, u"ScanUIType", ScanUITypeNames);
        SerializeChildValue(element, loading, ShowOptionsBeforeScanning,
                            u"ShowOptionsBeforeScanning");
    }
}

void CScanSourceOptions::MendUnusableValues(VObj::CArray<VObj::CUnicodeString>& notes) {
    // -1 stands for no id and passes without a note, while -5 or MaxBatchTypeFileId + 1 is noted
    // and replaced.
    if (ScanID == -1 || (ScanID >= 0 && ScanID <= MaxBatchTypeFileId))
        return;
    // The note is made before the reset so that it shows the rejected number.
    notes.Add(VObj::GetMessageText(MSG_PL_MENDED_SCAN_ID, VObj::UnicodeStr(ScanID)));
    ScanID = -1;
}
