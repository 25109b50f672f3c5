/*
 * Moves the separation settings of a batch type between memory and XML, and repairs page counts
 * that cannot be used. The name tables tie each enum value to its stored text and end with a null
 * name. Serialize runs the same sequence of calls for both directions, with `loading` choosing
 * which, so a setting added there is read and written under one name. MendUnusableValues works on
 * the members alone and is meant to follow a load.
 */
#include "workspace/SeparationOptions.h"

#include "foundation/XmlSerialization.h"
#include "platform/veltobj/Message.h"
#include "resources/messages/batchtypes.h"

const VObj::CEnumItem BatchSeparationTypeNames[] = {
    {bstNever, u"Never"},
    {bstScanningIsInitiated, u"ScanningIsInitiated"},
    {bstEveryNPages, u"EveryNPages"},
    {bstEvent, u"Event"},
    {0, nullptr},
};

const VObj::CEnumItem BatchSeparationEventNames[] = {
    {bseNewBatch, u"NewBatch"},
    {bseEmptyFeeder, u"EmptyFeeder"},
    {0, nullptr},
};

const VObj::CEnumItem DocSeparationTypeNames[] = {
    {dstNever, u"Never"},
    {dstOnePerBatch, u"OnePerBatch"},
    {dstEveryNPages, u"EveryNPages"},
    {dstEvent, u"Event"},
    {0, nullptr},
};

const VObj::CEnumItem DocSeparationEventNames[] = {
    {dseBarcode, u"Local"},
    {dseEmptyPage, u"Remote"},
    {dsePatchCode, u"Local"},
    {dseNone, u"Remote"},
    {0, nullptr},
};

void CSeparationOptions::Serialize(Xml::CElement parent, bool loading) {
    Xml::CElement element = GetOrCreateChildElement(parent, loading, u"SeparationOptions");
    // When the element is missing on loading, every member keeps the value it had before,
    // including the empty-page block.
    if (!element)
        return;
    SerializeChildValue(element, loading, BatchNamingSchema, u"BatchNamingSchema");
    // Saving leaves out a Normal priority. The `loading` test is still needed: a fresh object
    // holds prNormal, so without it a stored priority would never be read.
    if (loading || BatchPriority != prNormal)
        SerializeAttributeValue(element, loading, BatchPriority, u"BatchPriority", PriorityNames);
    SerializeAttributeValue(element, loading, BatchSeparationType, u"BatchSeparationType",
                            BatchSeparationTypeNames);
    // The count is stored whatever the separation type is, so 0 is an ordinary value in files that
    // do not use bstEveryNPages.
    SerializeChildValue(element, loading, PagesInBatchCount, u"PagesInBatchCount");
    SerializeAttributeValue(element, loading, BatchSeparationEvent, u"BatchSeparationEvent",
                            BatchSeparationEventNames);
    SerializeChildValue(element, loading, DocumentNamingSchema, u"DocumentNamingSchema");
    if (loading || DocumentPriority != prNormal)
        SerializeAttributeValue(element, loading, DocumentPriority, u"DocumentPriority",
                                PriorityNames);
    SerializeAttributeValue(element, loading, DocSeparationType, u"DocSeparationType",
                            DocSeparationTypeNames);
    SerializeChildValue(element, loading, PagesInDocCount, u"PagesInDocCount");
    SerializeAttributeValue(element, loading, DocSeparationEvent, u"DocSeparationEvent",
                            DocSeparationEventNames);
    SerializeChildValue(element, loading, DeleteSeparationPages, u"DeleteSeparationPages");
    SerializeChildValue(element, loading, BarcodeType, u"BarcodeType");
    SerializeChildValue(element, loading, BarcodeValue, u"BarcodeValue");
    // The block gets the "SeparationOptions" element, not the parent, so its data lies inside that
    // element.
    EmptyPageDetectionOptions.Serialize(element, loading);
}

// Only a count that its separation type uses is checked; an unused 0 is the default and stays.
// Code that switches a type to every N pages later must therefore provide a valid count itself.
// The two checks are independent, so one call can add two notes.
void CSeparationOptions::MendUnusableValues(VObj::CArray<VObj::CUnicodeString>& notes) {
    if (BatchSeparationType == bstEveryNPages && PagesInBatchCount < 1) {
        // The note quotes the old count, so it has to be built before the assignment. A count of
        // -3, for example, is reported as -3 and then becomes 1.
        notes.Add(VObj::GetMessageText(MSG_PL_MENDED_PAGES_IN_BATCH_COUNT,
                                       VObj::UnicodeStr(PagesInBatchCount)));
        PagesInBatchCount = 1;
    }
    if (DocSeparationType == dstEveryNPages && PagesInDocCount < 1) {
        notes.Add(VObj::GetMessageText(MSG_PL_MENDED_PAGES_IN_DOC_COUNT,
                                       VObj::UnicodeStr(PagesInDocCount)));
        PagesInDocCount = 1;
    }
}
