/*
 * Checks the steps that come before an import: which patterns count as images, which files in a
 * folder match them, which of those really are images, and how a file is moved into the store. The
 * functions form a chain, in which the patterns feed the folder listing and the listing feeds the
 * image check. The listing functions fill a vector that the caller passes in, so several tests
 * start with stale content to show that it is replaced. The tests work on real files in temporary
 * folders.
 */
#include "intake/ImageImport.h"

#include "platform/pixmere/ImagingObjects.h"
#include "platform/veltobj/FileSystem.h"

#include "support/ImageBuilder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using VObj::CUnicodeString;

// Strips the folder, which differs from run to run, and keeps the order, so lists can be compared
// whole.
std::vector<std::string> Names(const std::vector<CUnicodeString>& paths) {
    std::vector<std::string> names;
    for (const CUnicodeString& p : paths)
        names.push_back(VObj::FileSystem::GetNameExt(p).ToUtf8());
    return names;
}

// A small PNG written through the imaging layer.
void WriteImage(const CUnicodeString& path) {
    auto format = TestSupport::ImageServices()->GetFormats()->FindFormat(Image::fcPng);
    auto writer = format->CreateWriter(path);
    writer->Write(*TestSupport::MakeBlackWhiteImage({"#..", ".#."}), *format->CreateSaveParams());
    writer->Close();
}

TEST(ImageImportTest, GetImportableExtensions_PatternsOfReadableFormats) {
    Image::RegisterImagingObjects();
    std::vector<CUnicodeString> patterns{u"stale"};
    GetImportableExtensions(patterns);
    ASSERT_FALSE(patterns.empty());
    // The stale entry has no leading star and dot, so it would fail here if the call only
    // appended.
    for (const CUnicodeString& p : patterns)
        EXPECT_EQ(p.ToUtf8().rfind("*.", 0), 0u) << p.ToUtf8();
    for (const char* expected : {"*.tif", "*.png", "*.jpg", "*.bmp", "*.pcx"})
        EXPECT_NE(std::find(patterns.begin(), patterns.end(), CUnicodeString(expected)),
                  patterns.end())
            << expected;
    std::vector<CUnicodeString> again;
    GetImportableExtensions(again);
    EXPECT_EQ(again, patterns);
}

// Upper and lower case patterns overlap and one is given twice, yet each file appears once.
// Capitals sort before small letters, and the folder named sub.tif is left out although its name
// matches.
TEST(ImageImportTest, ListImageFilesInFolder_MatchedOnceAndSorted) {
    TestSupport::CTempFolder folder;
    for (const char* name : {"b.tif", "A.TIF", "c.png", "notes.txt", "a.tif", "Z.png"})
        folder.Write(CUnicodeString(name), "x");
    VObj::FileSystem::MakeDir(folder.File(u"sub.tif"));
    std::vector<CUnicodeString> files{u"stale"};
    ListImageFilesInFolder(files, folder.Path(), {u"*.png", u"*.tif", u"*.TIF", u"*.png"});
    EXPECT_EQ(Names(files),
              (std::vector<std::string>{"A.TIF", "Z.png", "a.tif", "b.tif", "c.png"}));
    EXPECT_EQ(VObj::FileSystem::GetDir(files[0]), folder.Path());

    // The list still holds five names from the call above. A folder that does not exist empties
    // it.
    ListImageFilesInFolder(files, folder.File(u"missing"), {u"*.tif"});
    EXPECT_TRUE(files.empty());
}

// One file has an image's name but holds text, and one does not exist. Both go, and 2.png stays
// before 1.png: the check filters without sorting.
TEST(ImageImportTest, RemoveNonImageFiles_KeepsImagesInOrder) {
    TestSupport::CTempFolder folder;
    WriteImage(folder.File(u"2.png"));
    WriteImage(folder.File(u"1.png"));
    std::vector<CUnicodeString> files{folder.File(u"2.png"), folder.Write(u"x.tif", "text"),
                                      folder.File(u"gone.png"), folder.File(u"1.png")};
    RemoveNonImageFiles(files);
    EXPECT_EQ(Names(files), (std::vector<std::string>{"2.png", "1.png"}));
    std::vector<CUnicodeString> none;
    RemoveNonImageFiles(none);
    EXPECT_TRUE(none.empty());
}

TEST(ImageImportTest, MoveImportedFile_SourceGoneTargetComplete) {
    TestSupport::CTempFolder folder;
    const CUnicodeString source = folder.Write(u"in/scan.tif", "pixels");
    const CUnicodeString target = folder.File(u"store.tif");
    MoveImportedFile(target, source);
    EXPECT_FALSE(VObj::FileSystem::Exists(source));
    EXPECT_EQ(VObj::FileSystem::ReadFileBytes(target), "pixels");
}

// The list holds an empty string and the letter a twice, so a sort that drops duplicates or trips
// over an empty entry would show.
TEST(ImageImportTest, SortStrings_AscendingByCompare) {
    std::vector<CUnicodeString> strings{u"k",  u"B", u"a", u"b", u"A", u"z", u"", u"m10",
                                        u"m9", u"é", u"c", u"C", u"y", u"x", u"a"};
    std::vector<CUnicodeString> expected = strings;
    std::sort(expected.begin(), expected.end(),
              [](const CUnicodeString& a, const CUnicodeString& b) { return a.Compare(b) < 0; });
    SortStrings(strings);
    EXPECT_EQ(strings, expected);
}

} // namespace
