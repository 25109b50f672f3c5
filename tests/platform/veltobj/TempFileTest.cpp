/*
 * Exercises temporary files on the real file system: their names, their permissions, when they
 * vanish and how one turns into a permanent file. Each test works in a CTempFolder of its own, so
 * a listing of that folder shows what the test left behind. The names carry the id of the process
 * that made the file, and the cleanup test builds on this by planting names with the ids of an
 * ended process, of the test itself and of its parent.
 */
#include "platform/veltobj/TempFile.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Answers the permission bits alone, or 0 when stat fails, so a missing file cannot pass for one
// with mode 0600.
unsigned ModeOf(const VObj::CUnicodeString& path) {
    struct stat st {};
    return ::stat(path.ToUtf8().c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// The id of a process that has ended.
pid_t EndedProcess() {
    // The child leaves through _exit at once, so it neither runs further tests nor flushes output
    // buffers copied from the parent.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    // Until the parent has waited for it, an ended child stays in the process table and its id
    // still counts as taken.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

} // namespace

TEST(TempFile, NewInDir_CreatesPrivateFileRemovedWithObject) {
    TestSupport::CTempFolder folder;
    VObj::CUnicodeString path;
    {
        VObj::TempFile temp = VObj::TempFile::NewInDir(folder.Path(), u"tif");
        // Kept outside the block, because the path is checked again after the object is gone.
        path = temp.GetPath();
        EXPECT_EQ(VObj::FileSystem::GetDir(path), folder.Path());
        EXPECT_EQ(VObj::FileSystem::GetExt(path).ToUtf8(), "tif");
        EXPECT_EQ(VObj::FileSystem::GetFileSize(path), 0);
        EXPECT_EQ(ModeOf(path), 0600u);
        VObj::TempFile other = VObj::TempFile::NewInDir(folder.Path(), u"tif");
        EXPECT_NE(other.GetPath(), path);
        // The move hands the file over: the source must report empty, or two objects would each
        // try to delete the same file.
        VObj::TempFile moved = std::move(other);
        EXPECT_TRUE(other.IsEmpty());
        EXPECT_TRUE(VObj::FileSystem::Exists(moved.GetPath()));
    }
    EXPECT_FALSE(VObj::FileSystem::Exists(path));
    // The empty listing also covers the file that went from other to moved, whose path was not
    // kept.
    EXPECT_TRUE(VObj::FileSystem::GetFilesInDir(folder.Path()).empty());
}

TEST(TempFile, MakePermanent_ReplacesTargetAndKeepsFile) {
    TestSupport::CTempFolder folder;
    VObj::CUnicodeString target = folder.Write(u"Batch - Page.tif", "old");
    {
        VObj::TempFile temp = VObj::TempFile::NewInDir(folder.Path());
        // Write takes a name inside the folder, so the path is cut to its last part; the bytes
        // land in the file that temp holds.
        folder.Write(VObj::FileSystem::GetNameExt(temp.GetPath()), "new");
        // After this call temp has let go of the file, so the end of the block must not delete the
        // target.
        temp.MakePermanent(target);
        EXPECT_TRUE(temp.IsEmpty());
        temp.Delete(); // nothing held: nothing happens
    }
    EXPECT_EQ(VObj::FileSystem::ReadFileBytes(target), "new");
    EXPECT_EQ(VObj::FileSystem::GetFilesInDir(folder.Path()).size(), 1u);

    VObj::TempFile gone = VObj::TempFile::NewInDir(folder.Path());
    VObj::FileSystem::Remove(gone.GetPath());
    // With the file removed behind its back the object cannot deliver; it throws and still holds
    // its path, which leaves the cleanup to its owner.
    EXPECT_THROW(gone.MakePermanent(target), VObj::CFileException);
    EXPECT_FALSE(gone.IsEmpty());
    gone.Delete(); // already gone: fine
    EXPECT_THROW(VObj::TempFile::NewInDir(folder.File(u"missing")), VObj::CFileException);
}

TEST(TempFile, Names_FollowOnePatternOfTheMakingProcess) {
    TestSupport::CTempFolder folder;
    VObj::CUnicodeString path;
    // Fills path and answers an open descriptor, which the caller has to close.
    const int fd = VObj::FileSystem::CreateTemporaryFile(folder.Path(), u"pdf", path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    VObj::TempFile temp = VObj::TempFile::NewInDir(folder.Path());
    // The plain call and the TempFile class must produce the same name pattern, with or without an
    // extension.
    for (const VObj::CUnicodeString& made : {path, temp.GetPath()}) {
        const VObj::CUnicodeString name = VObj::FileSystem::GetNameExt(made);
        int64_t pid = 0;
        EXPECT_TRUE(VObj::FileSystem::IsTemporaryFileName(name, pid)) << name.ToUtf8();
        EXPECT_EQ(pid, ::getpid());
        EXPECT_TRUE(name.StartsWith(u".pl-tmp-")) << name.ToUtf8();
        EXPECT_EQ(ModeOf(made), 0600u);
    }
    EXPECT_EQ(VObj::FileSystem::GetExt(path), u"pdf");
    int64_t pid = 0;
    // Near misses: no leading dot, an ending of three or seven characters instead of six, an id
    // that is not a number or is empty, and a different pattern altogether.
    for (const char16_t* other : {u"pl-tmp-abc", u".pl-tmp-12-abc", u".pl-tmp-x-abcdef",
                                  u"a.xml.Ab12Cd", u".pl-tmp--abcdef", u".pl-tmp-12-abcdefg"})
        EXPECT_FALSE(VObj::FileSystem::IsTemporaryFileName(other, pid))
            << VObj::CUnicodeString(other).ToUtf8();
}

// A name that takes most of the file-name limit still gets its atomic
// write and its temporary file beside it.
TEST(TempFile, LongTargetNames_StillWriteAtomically) {
    TestSupport::CTempFolder folder;
    // 250 letters and ".xml" make 254 characters, one below the usual limit of 255, so a temporary
    // name formed by adding to the target name would not fit.
    const VObj::CUnicodeString target =
        folder.File(VObj::CUnicodeString(std::u16string(250, u'n')) + u".xml");
    VObj::FileSystem::WriteFileAtomic(target, "x");
    EXPECT_EQ(VObj::FileSystem::ReadFileBytes(target), "x");
    // The pattern picks names with a leading dot, as temporary files have; the target does not
    // match it.
    EXPECT_EQ(VObj::FileSystem::GetFilesInDir(folder.Path(), u".*").size(), 0u);
}

TEST(TempFile, RemoveTemporaryFiles_TakesOnlyThoseOfEndedProcesses) {
    TestSupport::CTempFolder folder;
    const std::string ended = std::to_string(EndedProcess());
    const std::string mine = std::to_string(::getpid());
    const std::string parent = std::to_string(::getppid());
    for (const std::string& name : std::vector<std::string>{
             ".pl-tmp-" + ended + "-Ab12Cd", "Image/.pl-tmp-" + ended + "-Ab12Cd.pli",
             "a/b/.pl-tmp-" + ended + "-Zz99zz", "a/b/c/.pl-tmp-" + ended + "-Zz99zz",
             ".pl-tmp-" + mine + "-Ab12Cd", ".pl-tmp-" + parent + "-Ab12Cd", "keep.xml",
             ".pl-tmp-notes"})
        folder.Write(VObj::CUnicodeString::FromUtf8(name), "x");

    // Depth 2 covers the folder itself, Image and a/b, which gives the three removals; a/b/c lies
    // one level further down.
    EXPECT_EQ(VObj::FileSystem::RemoveTemporaryFiles(folder.Path(), 2), 3);
    auto exists = [&](const std::string& name) {
        return VObj::FileSystem::Exists(folder.File(VObj::CUnicodeString::FromUtf8(name)));
    };
    EXPECT_FALSE(exists(".pl-tmp-" + ended + "-Ab12Cd"));
    EXPECT_FALSE(exists("Image/.pl-tmp-" + ended + "-Ab12Cd.pli"));
    EXPECT_FALSE(exists("a/b/.pl-tmp-" + ended + "-Zz99zz"));
    EXPECT_TRUE(exists("a/b/c/.pl-tmp-" + ended + "-Zz99zz")); // deeper than asked
    EXPECT_TRUE(exists(".pl-tmp-" + mine + "-Ab12Cd"));
    // The parent is a different process that still runs, so being made by someone else is not
    // reason enough for removal.
    EXPECT_TRUE(exists(".pl-tmp-" + parent + "-Ab12Cd"));
    EXPECT_TRUE(exists("keep.xml"));
    // Has the prefix but no process id, so it does not count as a temporary name.
    EXPECT_TRUE(exists(".pl-tmp-notes"));
}
