/*
 * Checks the file system helpers in two groups. The path functions work on text alone and need no
 * such files to exist, while the directory and file functions run in a temporary folder. A name
 * already taken or a folder that is absent from a listing is an ordinary result; a missing parent
 * folder raises CFileException.
 */
#include "platform/veltobj/FileSystem.h"

#include "platform/veltobj/Exception.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace FS = VObj::FileSystem;

TEST(FileSystem, PathParts) {
    EXPECT_EQ(FS::Merge("/a/b/", "c").ToUtf8(), "/a/b/c");
    // The three-part form adds the dot before the extension itself.
    EXPECT_EQ(FS::Merge("/a", "17", "plt").ToUtf8(), "/a/17.plt");
    EXPECT_EQ(FS::Merge("", "x").ToUtf8(), "x");
    EXPECT_EQ(FS::GetDir("/a/b.tif").ToUtf8(), "/a");
    EXPECT_EQ(FS::GetNameExt("/a/b.tif").ToUtf8(), "b.tif");
    EXPECT_EQ(FS::GetName("/a/b.x.tif").ToUtf8(), "b.x");
    EXPECT_EQ(FS::GetExt("/a/b.tif").ToUtf8(), "tif");
    // Neither the dot in the folder "a.d" nor the leading dot of ".hidden" starts an extension.
    EXPECT_EQ(FS::GetExt("/a.d/.hidden").ToUtf8(), "");
    EXPECT_EQ(FS::ChangeExt("/a.d/b.tif", "pdf").ToUtf8(), "/a.d/b.pdf");
    // The doubled slash collapses, ".." cancels "b", and the final "./" disappears.
    EXPECT_EQ(FS::NormalizePath("/a//b/../c/./").ToUtf8(), "/a/c");
}

TEST(FileSystem, CheckName_RefusesAnythingButOneComponent) {
    struct Case {
        const char* Name;
        bool Ok;
    } cases[] = {{"Batch 1", true}, {"", false},   {".", false},   {"..", false},  {"a/b", false},
                 {"a\nb", false},   {"...", true}, {"a\\b", true}, {"Grüße", true}};
    // A backslash is an ordinary character in a name here, and three dots have no special meaning,
    // unlike one or two.
    for (const Case& c : cases)
        EXPECT_EQ(FS::CheckName(c.Name), c.Ok) << c.Name;
    // 256 characters is one more than the 255 bytes that common Linux file systems allow for a
    // name.
    EXPECT_FALSE(FS::CheckName(VObj::CUnicodeString(256, u'x')));
}

TEST(FileSystem, IsInside_IsLexicalAndRejectsEscapes) {
    EXPECT_TRUE(FS::IsInside("/export/root", "/export/root/batch/doc.tif"));
    EXPECT_TRUE(FS::IsInside("/export/root", "/export/root"));
    EXPECT_FALSE(FS::IsInside("/export/root", "/export/root/../other"));
    // "/export/rootless" begins with the same characters as the root, so comparing prefixes
    // without regard to the separator would wrongly accept it.
    EXPECT_FALSE(FS::IsInside("/export/root", "/export/rootless/x"));
}

TEST(FileSystem, MakeNewDir_TakesOnlyAFreeName) {
    TestSupport::CTempFolder dir;
    EXPECT_TRUE(FS::MakeNewDir(dir.File("batch")));
    EXPECT_TRUE(FS::AccessDir(dir.File("batch")));
    // False means the name is taken, whether by a folder or, as below, by a file.
    EXPECT_FALSE(FS::MakeNewDir(dir.File("batch")));
    dir.Write("file", "x");
    EXPECT_FALSE(FS::MakeNewDir(dir.File("file")));
    EXPECT_THROW(FS::MakeNewDir(dir.File("missing/batch")), VObj::CFileException);
}

TEST(FileSystem, WriteFileAtomic_ReplacesWholeAndLeavesNoTemporary) {
    TestSupport::CTempFolder dir;
    VObj::CUnicodeString path = dir.File("a.xml");
    FS::WriteFileAtomic(path, "first");
    FS::WriteFileAtomic(path, "second", 0600);
    EXPECT_EQ(FS::ReadFileBytes(path), "second");
    struct stat st {};
    ASSERT_EQ(::stat(path.ToUtf8().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A single entry shows that both writes left nothing but the target behind.
    EXPECT_EQ(FS::GetFilesInDir(dir.Path()).size(), 1u);
    EXPECT_THROW(FS::WriteFileAtomic(dir.File("missing/a.xml"), "x"), VObj::CFileException);
}

TEST(FileSystem, GetFilesInDir_PatternAndCase) {
    TestSupport::CTempFolder dir;
    dir.Write("b.TIF", "");
    dir.Write("a.tif", "");
    dir.Write("c.png", "");
    dir.Write("sub/d.tif", "");
    // With true as the last argument "*.tif" also matches "b.TIF". The result is sorted, although
    // b was written first, and files in subfolders are not listed.
    auto names = FS::GetFilesInDir(dir.Path(), "*.tif", true);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].ToUtf8(), "a.tif");
    EXPECT_EQ(names[1].ToUtf8(), "b.TIF");
    EXPECT_TRUE(FS::GetFilesInDir(dir.File("none")).empty());
}
