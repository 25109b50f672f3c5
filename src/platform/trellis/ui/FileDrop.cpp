/*
 * Reads file lists from dropped or pasted data and tells the station's own drags from foreign
 * ones. CreateOwnDragData stores the process id under a private type and IsOwnDragData compares
 * it. OffersFiles refuses data with that mark, and through it ReadDroppedFiles does too.
 */
#include "platform/trellis/ui/FileDrop.h"

#include "platform/trellis/ui/QtText.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace Trellis {

namespace {

const QString g_ownDragType = QStringLiteral("application/x-paperlane-items");

// With the process id as the mark, a drag from a second running station counts as foreign.
QByteArray OwnDragMark() {
    return QByteArray::number(QCoreApplication::applicationPid());
}

} // namespace

bool OffersFiles(const QMimeData* data) {
    return data && !IsOwnDragData(data) && data->hasUrls();
}

bool ReadDroppedFiles(const QMimeData* data, CDroppedFileList& files) {
    // Cleared before the check, so a false answer does not leave earlier files in the caller's
    // list.
    files.SetFromPaths({});
    if (!OffersFiles(data))
        return false;
    VObj::CArray<VObj::CUnicodeString> paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.Add(FromQString(url.toLocalFile()));
    files.SetFromPaths(paths);
    return true;
}

bool AcceptAsCopy(QDropEvent* event) {
    if (!(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

std::unique_ptr<QMimeData> CreateOwnDragData() {
    auto data = std::make_unique<QMimeData>();
    data->setData(g_ownDragType, OwnDragMark());
    return data;
}

bool IsOwnDragData(const QMimeData* data) {
    return data && data->hasFormat(g_ownDragType) && data->data(g_ownDragType) == OwnDragMark();
}

} // namespace Trellis
