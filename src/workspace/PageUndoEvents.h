#pragma once

#include "foundation/Array.h"
#include "workspace/ItemEvent.h"
#include "workspace/PageSourceInfo.h"
#include "workspace/WorkspaceItem.h"

#include <cstdint>

// The undo events of page image changes. Each record holds a page's old
// ids and the position the page has after the change (its new image id).
// Undo hands the old ids back through the same page operation, which
// pushes the event that redoes the change, and toggles the selection of
// the pages. Events of one class pushed inside one group merge, so one
// undo restores every page of a multi-page operation. Deleting an event
// that still holds records releases the old ids, which deletes the files
// nothing can bring back any more.

struct TPageIdRecord {
    int32_t ImageId = -1;
    int32_t ImageVersion = 0;
    TItemPosition Position;
};

struct TPageRawIdRecord {
    int32_t RawId = -1;
    int32_t RawIndex = 0;
    int32_t ImageId = -1;
    CPageSourceInfo Source;
    int32_t ImageVersion = 0;
    TItemPosition Position;
};

// Made by CPage::SetImageId.
class CPagesIDRestoreEvent final : public CItemEvent {
public:
    CPagesIDRestoreEvent(CWorkspace& workspace, TPageIdRecord record);
    ~CPagesIDRestoreEvent() override;
    void Undo() override;
    bool TryMerge(CUndoEvent& newer) override;
    // Gives up the records (to the event this one merges into).
    VObj::CArray<TPageIdRecord> TakeRecords();

private:
    VObj::CArray<TPageIdRecord> m_records;
};

// Made by CPage::ReplaceRawImage; also holds one reference of each old raw
// id.
class CPagesRawIDRestoreEvent final : public CItemEvent {
public:
    CPagesRawIDRestoreEvent(CWorkspace& workspace, TPageRawIdRecord record);
    ~CPagesRawIDRestoreEvent() override;
    void Undo() override;
    bool TryMerge(CUndoEvent& newer) override;
    VObj::CArray<TPageRawIdRecord> TakeRecords();

private:
    VObj::CArray<TPageRawIdRecord> m_records;
};
