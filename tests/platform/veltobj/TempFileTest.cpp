#include "platform/veltobj/TempFile.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

unsigned ModeOf(const VObj::CUnicodeString& path) {
    struct stat st {};
    return ::stat(path.ToUtf8().c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

} // namespace

TEST(TempFile, NewInDir_CreatesPrivateFileRemovedWithObject) {
    TestSupport::CTempFolder folder;
    VObj::CUnicodeString path;
    {
        VObj::TempFile temp = VObj::TempFile::NewInDir(folder.Path(), u"tif");
        path = temp.GetPath();
        EXPECT_EQ(VObj::FileSystem::GetDir(path), folder.Path());
        EXPECT_EQ(VObj::FileSystem::GetExt(path).ToUtf8(), "tif");
        EXPECT_EQ(VObj::FileSystem::GetFileSize(path), 0);
        EXPECT_EQ(ModeOf(path), 0600u);
        VObj::TempFile other = VObj::TempFile::NewInDir(folder.Path(), u"tif");
        EXPECT_NE(other.GetPath(), path);
        VObj::TempFile moved = std::move(other);
        EXPECT_TRUE(other.IsEmpty());
        EXPECT_TRUE(VObj::FileSystem::Exists(moved.GetPath()));
    }
    EXPECT_FALSE(VObj::FileSystem::Exists(path));
    EXPECT_TRUE(VObj::FileSystem::GetFilesInDir(folder.Path()).empty());
}

TEST(TempFile, MakePermanent_ReplacesTargetAndKeepsFile) {
    TestSupport::CTempFolder folder;
    VObj::CUnicodeString target = folder.Write(u"Batch - Page.tif", "old");
    {
        VObj::TempFile temp = VObj::TempFile::NewInDir(folder.Path());
        folder.Write(VObj::FileSystem::GetNameExt(temp.GetPath()), "new");
        temp.MakePermanent(target);
        EXPECT_TRUE(temp.IsEmpty());
        temp.Delete(); // nothing held: nothing happens
    }
    EXPECT_EQ(VObj::FileSystem::ReadFileBytes(target), "new");
    EXPECT_EQ(VObj::FileSystem::GetFilesInDir(folder.Path()).size(), 1u);

    VObj::TempFile gone = VObj::TempFile::NewInDir(folder.Path());
    VObj::FileSystem::Remove(gone.GetPath());
    EXPECT_THROW(gone.MakePermanent(target), VObj::CFileException);
    EXPECT_FALSE(gone.IsEmpty());
    gone.Delete(); // already gone: fine
    EXPECT_THROW(VObj::TempFile::NewInDir(folder.File(u"missing")), VObj::CFileException);
}
