/*
 * Gives CDroppedFileList paths of several kinds and checks which ones it keeps, and in what order.
 */
#include "foundation/DroppedFileList.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

using VObj::CUnicodeString;

TEST(DroppedFileListTest, OnlyReadableRegularFiles_InDropOrder) {
    TestSupport::CTempFolder folder;
    CUnicodeString b = folder.Write("b.tif", "II*");
    CUnicodeString a = folder.Write("a.tif", "II*");
    CUnicodeString fifo = folder.File("pipe");
    // Opening a pipe for reading normally waits for a writer, so a list that tried to open it
    // would hang this test.
    ASSERT_EQ(::mkfifo(fifo.ToUtf8().c_str(), 0600), 0);
    CUnicodeString sub = folder.File("sub");
    std::filesystem::create_directory(sub.ToUtf8());
    CUnicodeString linkToFile = folder.File("link.tif");
    std::filesystem::create_symlink(a.ToUtf8(), linkToFile.ToUtf8());
    CUnicodeString linkToFifo = folder.File("link-pipe");
    std::filesystem::create_symlink(fifo.ToUtf8(), linkToFifo.ToUtf8());

    CDroppedFileList list;
    list.SetFromPaths(
        {b, fifo, sub, u"/dev/null", linkToFifo, folder.File("gone.tif"), u"a.tif", linkToFile, a});
    // Of nine paths three remain. A link to a regular file stays under its own name and is not
    // merged with its target, while a link to a pipe is dropped like the pipe.
    EXPECT_EQ(list.Files(), (VObj::CArray<CUnicodeString>{b, linkToFile, a}));
    EXPECT_TRUE(list.HasFiles());

    VObj::CArray<CUnicodeString> copy{u"old"};
    // The copy replaces what the array held, so "old" is gone.
    list.GetFiles(copy);
    EXPECT_EQ(copy, list.Files());
}

TEST(DroppedFileListTest, OnlyAFolderOrAFifo_EmptyList) {
    TestSupport::CTempFolder folder;
    CUnicodeString fifo = folder.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.ToUtf8().c_str(), 0600), 0);
    CDroppedFileList list;
    list.SetFromPaths({folder.Path()});
    EXPECT_FALSE(list.HasFiles());
    list.SetFromPaths({fifo});
    EXPECT_FALSE(list.HasFiles());
}

} // namespace
