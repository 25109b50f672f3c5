/*
 * Sends drag events through a small window to check which dropped files are taken and how the drag
 * source is answered. Drop delivers an enter, a drop and a leave event to the window, whose
 * handlers pass the data to OffersFiles and ReadDroppedFiles and keep the paths. The fixture makes
 * a real file and a named pipe in a temporary folder, so the tests can mix regular files with
 * other things that have a path. The last test looks at the data of the program's own drags.
 */
#include "platform/trellis/ui/FileDrop.h"

#include "platform/trellis/ui/ErrorGuard.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <sys/stat.h>

namespace Trellis {
namespace {

using VObj::CUnicodeString;

// A window that takes files dropped on it, as the station's views do.
class CDropWindow : public QWidget {
public:
    CDropWindow() { setAcceptDrops(true); }
    VObj::CArray<CUnicodeString> Dropped;
    int Drops = 0;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        Guard([&] {
            if (OffersFiles(event->mimeData()))
                AcceptAsCopy(event);
        });
    }
    void dropEvent(QDropEvent* event) override {
        Guard([&] {
            CDroppedFileList files;
            // Data that can't be read and a list left without files are refused alike; returning
            // before GetFiles leaves Dropped and Drops as they were.
            if (!ReadDroppedFiles(event->mimeData(), files) || !files.HasFiles()) {
                event->ignore();
                return;
            }
            AcceptAsCopy(event);
            files.GetFiles(Dropped);
            ++Drops;
        });
    }
};

// The caller owns the result; the tests put it in a unique_ptr at once.
QMimeData* FilesData(std::initializer_list<CUnicodeString> paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const CUnicodeString& path : paths)
        urls.append(QUrl::fromLocalFile(QString::fromStdString(path.ToUtf8())));
    data->setUrls(urls);
    return data;
}

// Drags the data over the window and drops it, as another program would:
// the source allows the given actions and proposes a move.
bool Drop(CDropWindow& window, const QMimeData* data, Qt::DropAction* answered = nullptr,
          Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction) {
    QDragEnterEvent enter(QPoint(5, 5), allowed, data, Qt::LeftButton, Qt::NoModifier);
    // Proposing a move means that an answer of copy has to come from the window's handler.
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(5, 5), allowed, data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(&window, &drop);
    QDragLeaveEvent leave;
    QApplication::sendEvent(&window, &leave);
    if (answered)
        *answered = drop.dropAction();
    // The window must have accepted both events; accepting only the enter event doesn't count as a
    // taken drop.
    return enter.isAccepted() && drop.isAccepted();
}

class FileDropTest : public ::testing::Test {
protected:
    FileDropTest() {
        m_file = m_folder.Write("page.tif", "II*");
        // mkfifo fails on a path that exists, so this name must still be free.
        m_fifo = m_folder.File("pipe");
        EXPECT_EQ(::mkfifo(m_fifo.ToUtf8().c_str(), 0600), 0);
        m_window.show();
    }
    TestSupport::CTempFolder m_folder;
    CUnicodeString m_file;
    CUnicodeString m_fifo;
    CDropWindow m_window;
};

TEST_F(FileDropTest, FifoOrFolderDropped_Refused) {
    // A pipe without a writer would block a program that opened it for reading, and /dev/zero
    // never ends, so both must be refused by their type and not by reading them.
    std::unique_ptr<QMimeData> fifo(FilesData({m_fifo}));
    std::unique_ptr<QMimeData> folder(FilesData({m_folder.Path()}));
    std::unique_ptr<QMimeData> device(FilesData({u"/dev/zero"}));
    EXPECT_FALSE(Drop(m_window, fifo.get()));
    EXPECT_FALSE(Drop(m_window, folder.get()));
    EXPECT_FALSE(Drop(m_window, device.get()));
    EXPECT_EQ(m_window.Drops, 0);
}

TEST_F(FileDropTest, FilesAmongOthers_OnlyTheFilesTakenAsACopy) {
    std::unique_ptr<QMimeData> data(FilesData({m_fifo, m_file, m_folder.Path()}));
    Qt::DropAction answered = Qt::IgnoreAction;
    EXPECT_TRUE(Drop(m_window, data.get(), &answered));
    EXPECT_EQ(answered, Qt::CopyAction);
    EXPECT_EQ(m_window.Dropped, (VObj::CArray<CUnicodeString>{m_file}));
}

TEST_F(FileDropTest, SourceAllowingOnlyAMove_Refused) {
    std::unique_ptr<QMimeData> data(FilesData({m_file}));
    // The window answers with a copy, which this source doesn't allow, so even a regular file is
    // refused.
    EXPECT_FALSE(Drop(m_window, data.get(), nullptr, Qt::MoveAction));
    EXPECT_EQ(m_window.Drops, 0);
}

TEST_F(FileDropTest, OwnDrag_CarriesNoFileList) {
    std::unique_ptr<QMimeData> own = CreateOwnDragData();
    EXPECT_TRUE(IsOwnDragData(own.get()));
    // With one format and neither URLs nor text, the data gives other windows no file or text to
    // take.
    EXPECT_FALSE(own->hasUrls());
    EXPECT_FALSE(own->hasText());
    EXPECT_EQ(own->formats().size(), 1);
    EXPECT_FALSE(OffersFiles(own.get()));
    CDroppedFileList files;
    EXPECT_FALSE(ReadDroppedFiles(own.get(), files));
    std::unique_ptr<QMimeData> foreign(FilesData({m_file}));
    EXPECT_FALSE(IsOwnDragData(foreign.get()));
}

} // namespace
} // namespace Trellis
