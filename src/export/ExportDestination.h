#pragma once

#include "foundation/Array.h"
#include "foundation/HashTable.h"
#include "platform/veltobj/UnicodeString.h"

#include <cstdint>

class CPage;
class CWorkspaceItem;

// The caller's resume values of one export, by reference: they describe the
// export reached whatever happens, so that the caller can store them in the
// batch's partly-export record and resume later.
struct CExportResumeValues {
    // Where the export goes: the batch folder, the URL of the remote batch
    // folder, or the server's id of the delivery. Empty for a new export.
    VObj::CUnicodeString& ResultPath;
    // Positions (from 0) among the batch's children of the documents and
    // loose pages delivered.
    VObj::CHashTable<int32_t>& ExportedItemIndices;
    // The half-written item of an earlier run, removed at the next start.
    VObj::CUnicodeString& ItemToRemove;
    // Carried with the others; no destination of the station changes it.
    int32_t& DestinationId;
};

// The pages a child of the batch delivers: a loose page itself, a
// document its pages in order. Any other kind is an internal error.
VObj::CArray<CPage*> GetItemPages(CWorkspaceItem& child);

// One destination of CBatchExporter (folder, FTP, and the servers). The
// exporter runs the steps that every destination shares (progress, message
// pumping, cancel, the operator's abort, retry or ignore, the bookkeeping
// of the resume values) and calls the destination for what differs, in this
// order: Open once per run; ExportItem for every child not yet delivered
// (again after a Retry); RemovePartialItem after an item failed or was
// cancelled; Close when every child has been delivered; End at the end of
// every run. A failure outside the items (Open, Close) may be retried: the
// exporter calls OnRunFailed and End, then the run starts again with Open
// and the resume values reached. Main thread; a destination is built for
// one CBatchExporter::Export call and deleted after it.
//
// A new destination type adds a class of its own and a case in
// CBatchExporter::Export; it uses CBatchExporter::PumpMessagesAndIdle
// between its pages (false: stop, the operator cancelled) and
// CBatchExporter::ReportPageProgress after each page.
class IExportDestination {
public:
    virtual ~IExportDestination() = default;

    // Whether the exporter pumps messages (and honours a cancel) before
    // Open; a destination that must not be interrupted before it opened
    // answers false.
    virtual bool PumpsBeforeOpening() const { return true; }
    // A new export (empty result path): creates the destination and sets the
    // result path. A resumed one: checks that the destination is still
    // there (ERR_PL_LOST_PREV_EXPORT_DESTINATION when not), removes the item
    // to remove and empties it once it is gone. Failures raise.
    virtual void Open(CExportResumeValues& resume) = 0;
    // Delivers one child of the batch at that position. False when the
    // exporter's cancel was seen between its pages. A failure raises and
    // leaves the partial output for RemovePartialItem.
    virtual bool ExportItem(CWorkspaceItem& child, int32_t index) = 0;
    // After an item failed or was cancelled: the item to remove becomes the
    // item's partial output, which is removed; the item to remove is emptied
    // when it is gone. Never raises.
    virtual void RemovePartialItem(CExportResumeValues& resume) = 0;
    // Every child is delivered: finishes the destination (the batch
    // description, the server's batch). Failures raise.
    virtual void Close(CExportResumeValues& resume) = 0;
    // The run ended, in any way: releases connections and files. Never
    // raises.
    virtual void End() {}
    // A failure outside the items, before it is retried or ends the run.
    // Never raises.
    virtual void OnRunFailed() {}
    // The run stops because the operator cancelled. Never raises.
    virtual void OnCancelled() {}
    // Whether a failure outside the items is put to the operator even after
    // an earlier Abort ended the items.
    virtual bool AsksAfterAbort() const { return false; }
};
