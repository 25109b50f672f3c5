#pragma once

#include "foundation/DroppedFileList.h"

#include <memory>

class QDropEvent;
class QMimeData;

namespace Trellis {

// Files dropped or pasted from other programs, and the station's own drags.

// Reads the file list a drop or the clipboard offers (local files only,
// filtered as CDroppedFileList says). False when the data offers no file
// list at all; true with an empty list when none of its entries is a file.
bool ReadDroppedFiles(const QMimeData* data, CDroppedFileList& files);
// Whether the data offers a file list.
bool OffersFiles(const QMimeData* data);

// Answers a drag from another program: a copy, never a move, so the other
// program never deletes what it dragged over. False (the drop refused) when
// the source does not allow a copy.
bool AcceptAsCopy(QDropEvent* event);

// The data of a drag of the station's own items: one private type and
// nothing another program could read as files and move. The items travel
// in the workspace, not in the data.
std::unique_ptr<QMimeData> CreateOwnDragData();
// Whether the data is that of a drag started by this station process.
bool IsOwnDragData(const QMimeData* data);

} // namespace Trellis
