/*
 * Runs whole exports into a temporary root folder and compares the files, the XML description and
 * the resume values with what is expected. A run takes the fixture's ResultPath, Exported and
 * ItemToRemove and updates them: left as they are, they make the next run a resume, and emptied,
 * they make it a new export with a new folder. Failures reach the test as questions recorded by
 * the owner, along with a false answer from Export. The sections go from formats and the
 * description to folder names and then to resuming.
 */
#include "export/FolderExportDestination.h"

#include "ExportFixture.h"
#include "export/PdfFileChecks.h"
#include "export/PdfImageOnlyExporter.h"
#include "resources/messages/export.h"
#include "server/ServerSettings.h"
#include "support/ChildProcess.h"
#include "workspace/ItemNames.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using VObj::CUnicodeString;
namespace FS = VObj::FileSystem;

class FolderExport : public CExportFixture {};

// --- Every format --------------------------------------------------------

struct CFormatCase {
    TImageFormat Format;
    // The colour asked for in the export, not that of the source pages, which are of mixed types
    // in the standard batch.
    TImageColor Color;
    TDocumentSavingType Saving;
};

// Google Test needs the parameter interface in the fixture of a TEST_P, so the format cases have a
// class of their own.
class FolderExportFormats : public CExportFixture,
                            public ::testing::WithParamInterface<CFormatCase> {};

Image::TColorType ColorTypeOf(TImageColor color) {
    return color == icBlackWhite ? Image::ctBlackWhite
           : color == icGray     ? Image::ctGray
                                 : Image::ctColor;
}

TEST_P(FolderExportFormats, Batch_BecomesItsTreeOfImageFiles) {
    const CFormatCase& c = GetParam();
    BuildStandardBatch();
    const CFolderExportOptions options = FolderOptions(c.Format, c.Color, c.Saving);
    ASSERT_TRUE(Export(etFolder, WithFolder(options)));
    EXPECT_EQ(ResultPath.ToUtf8(), RootFile("Invoices"));
    // Index 0 is the empty document. It writes no file but still counts as exported, so a resume
    // does not come back to it.
    EXPECT_EQ(ExportedIndices(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(ItemToRemove.IsEmpty());

    const std::string ext = GetImageFormatExtension(c.Format).ToUtf8();
    // File, pages in it.
    std::vector<std::pair<std::string, int>> files;
    std::vector<std::string> expected = {"Invoices/"};
    // Page files keep their number within the whole batch: the second "Contract" starts with page
    // 5, not page 1. The document "Page 4" keeps its plain name as a folder.
    if (c.Saving == dsAsFolder) {
        files = {{"Invoices/Contract/Page 1." + ext, 1},
                 {"Invoices/Contract/Page 2." + ext, 1},
                 {"Invoices/Page 3." + ext, 1},
                 {"Invoices/Page 4/Page 4." + ext, 1},
                 {"Invoices/Contract (2)/Page 5." + ext, 1},
                 {"Invoices/Page 6." + ext, 1}};
        expected.insert(expected.end(),
                        {"Invoices/Contract (2)/", "Invoices/Contract/", "Invoices/Page 4/"});
    } else {
        // As a file, "Page 4" becomes "Page 4.doc" plus the extension, which sets it apart from a
        // loose page's file. The first "Contract" holds two pages in one file.
        files = {{"Invoices/Contract." + ext, 2},
                 {"Invoices/Page 3." + ext, 1},
                 {"Invoices/Page 4.doc." + ext, 1},
                 {"Invoices/Contract (2)." + ext, 1},
                 {"Invoices/Page 6." + ext, 1}};
    }
    for (const auto& [file, pages] : files)
        expected.push_back(file);
    // The description lies beside the batch folder, not in it.
    expected.push_back("Invoices.xml");
    // ReadTree returns a map, so its names come sorted; the expected list needs the same order to
    // compare equal.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(ReadTree(Root.PathUtf8())), expected);

    auto services = TestSupport::ImageServices();
    for (const auto& [file, pages] : files) {
        SCOPED_TRACE(file);
        const std::string path = RootFile(file);
        if (c.Format == ifPdf) {
            // The PDF check relies on outside tools and runs only where none is missing. The names
            // and the number of files have been checked by then in either case.
            if (PdfTest::MissingTool().empty())
                PdfTest::ExpectValidLinearizedPdf(path, pages);
            continue;
        }
        auto image = services->Open(CUnicodeString::FromUtf8(path));
        EXPECT_EQ(image->GetPageCount(), pages);
        // Both the type and the width are taken from the first page. The width of 40 is that of
        // the fixture's pattern image, so the export has not scaled it.
        EXPECT_EQ(image->GetPageInfo(0).ColorType, ColorTypeOf(c.Color));
        EXPECT_EQ(image->GetPageInfo(0).Width, 40);
    }
}

// "Contract" has two pages, so saving as one file per document is paired only with formats that
// hold several pages: DCX, TIFF and PDF. The others save documents as folders.
INSTANTIATE_TEST_SUITE_P(Formats, FolderExportFormats,
                         ::testing::Values(CFormatCase{ifBmp, icColor, dsAsFolder},
                                           CFormatCase{ifDcx, icBlackWhite, dsAsMultipageFile},
                                           CFormatCase{ifJpg, icGray, dsAsFolder},
                                           CFormatCase{ifJ2k, icColor, dsAsFolder},
                                           CFormatCase{ifPcx, icGray, dsAsFolder},
                                           CFormatCase{ifPng, icBlackWhite, dsAsFolder},
                                           CFormatCase{ifTif, icBlackWhite, dsAsMultipageFile},
                                           CFormatCase{ifTif, icColor, dsAsFolder},
                                           CFormatCase{ifPdf, icGray, dsAsMultipageFile},
                                           CFormatCase{ifPdf, icBlackWhite, dsAsFolder}));

// A format of one page cannot hold a document of two: that item fails
// with the imaging layer's error and leaves no file.
TEST_F(FolderExport, TwoPagesInAOnePageFormat_FailTheirDocument) {
    BuildStandardBatch();
    // FolderOptions saves documents as multipage files unless told otherwise, so "Contract" would
    // need two pages in one PNG.
    EXPECT_FALSE(Export(etFolder, WithFolder(FolderOptions(ifPng, icGray))));
    const auto questions = ExportOwner.TakeEvents("AskUser");
    ASSERT_EQ(questions.size(), 1u);
    // The empty document at 0 was done before "Contract" failed. The run ended there, so the later
    // items are not marked, although they could have been written.
    EXPECT_EQ(ExportedIndices(), (std::vector<int>{0}));
    EXPECT_FALSE(FS::Exists(CUnicodeString::FromUtf8(RootFile("Invoices/Contract.png"))));
    // The failed item left nothing on the disk, so there is nothing for a resume to remove.
    EXPECT_TRUE(ItemToRemove.IsEmpty());
}

// --- The batch description ----------------------------------------------

TEST_F(FolderExport, Description_ListsTheBatchAsWritten) {
    // The station's id appears in the description as SourceID.
    ServerSettings::SetStationId(u"Station 7");
    BuildStandardBatch();
    ASSERT_TRUE(Export(etFolder, WithFolder(FolderOptions(ifTif, icBlackWhite))));
    const std::string xml = FS::ReadFileBytes(CUnicodeString::FromUtf8(RootFile("Invoices.xml")));
    // The empty document (child 0) leaves a gap in the numbers; pages of a
    // multipage file carry their place in it.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Batch Priority=\"High\">\n"
        "  <Name>Invoices</Name>\n"
        "  <TypeName>Invoice type</TypeName>\n"
        "  <SourceID>Station 7</SourceID>\n"
        "  <RegistrationParams>\n"
        "    <Parameter Name=\"Department\">Sales</Parameter>\n"
        "  </RegistrationParams>\n"
        "  <Documents>\n"
        "    <Document Index=\"1\" Priority=\"Low\">\n"
        "      <Name>Contract</Name>\n"
        "      <Barcode>4711</Barcode>\n"
        "      <RegistrationParams>\n"
        "        <Parameter Name=\"Customer\">ACME</Parameter>\n"
        "      </RegistrationParams>\n"
        "      <Images>\n"
        "        <Image Index=\"0\" PageIndex=\"0\" SourceDetails=\"Scanner "
        "X\">Invoices\\Contract.tif</Image>\n"
        "        <Image Index=\"1\" PageIndex=\"1\" SourcePath=\"/scans\" SourceFile=\"in.tif\" "
        "SourceFilePageIndex=\"3\">Invoices\\Contract.tif</Image>\n"
        "      </Images>\n"
        "    </Document>\n"
        "    <Document Index=\"3\">\n"
        "      <Name>Page 4</Name>\n"
        "      <Images>\n"
        "        <Image Index=\"0\" PageIndex=\"0\">Invoices\\Page 4.doc.tif</Image>\n"
        "      </Images>\n"
        "    </Document>\n"
        "    <Document Index=\"4\">\n"
        "      <Name>Contract</Name>\n"
        "      <Images>\n"
        "        <Image Index=\"0\" PageIndex=\"0\">Invoices\\Contract (2).tif</Image>\n"
        "      </Images>\n"
        "    </Document>\n"
        "  </Documents>\n"
        "  <Images>\n"
        "    <Image Index=\"2\">Invoices\\Page 3.tif</Image>\n"
        "    <Image Index=\"5\" SourcePath=\"/scans\" SourceFile=\"in.tif\" "
        "SourceFilePageIndex=\"3\">Invoices\\Page 6.tif</Image>\n"
        "  </Images>\n"
        "</Batch>\n";
    // The whole text is compared, so white space and attribute order count as well. Index is the
    // child's position in its parent: documents 1, 3 and 4, then loose pages 2 and 5 in a list of
    // their own. Normal priority is left out, and the second "Contract" keeps its plain name
    // although its file is numbered.
    EXPECT_EQ(xml, expected);
}

// Folders: the page files' paths hold the document's folder.
TEST_F(FolderExport, DescriptionOfDocumentFolders_NamesEachPageFile) {
    BuildStandardBatch();
    ASSERT_TRUE(Export(etFolder, WithFolder(FolderOptions(ifJpg, icColor, dsAsFolder))));
    const std::string xml = FS::ReadFileBytes(CUnicodeString::FromUtf8(RootFile("Invoices.xml")));
    // Index 1 is the place in the document, counted from 0, while "Page 2" is the number in the
    // batch, counted from 1.
    EXPECT_NE(xml.find("<Image Index=\"1\" SourcePath=\"/scans\" SourceFile=\"in.tif\" "
                       "SourceFilePageIndex=\"3\">Invoices\\Contract\\Page 2.jpg</Image>"),
              std::string::npos);
    EXPECT_NE(xml.find(">Invoices\\Contract (2)\\Page 5.jpg</Image>"), std::string::npos);
    // PageIndex tells the place inside a shared file; with one file for each page it is left out.
    EXPECT_EQ(xml.find("PageIndex=\"0\""), std::string::npos);
}

TEST_F(FolderExport, OnlyLoosePagesAndNormalPriority_GiveNoDocumentsAndNoPriority) {
    Batch->SetPriority(prNormal);
    AddImagePage(*Batch, Pattern(Image::ctGray, 1));
    CFolderExportOptions options = FolderOptions(ifTif, icGray);
    // With the type name and the parameters emptied, their elements must vanish rather than be
    // written empty.
    options.BatchTypeName.Empty();
    options.RegistrationParams.SetSize(0);
    ASSERT_TRUE(Export(etFolder, WithFolder(options)));
    const std::string xml = FS::ReadFileBytes(CUnicodeString::FromUtf8(RootFile("Invoices.xml")));
    // Searched as one unbroken piece, so any element between the name and the images would make
    // the test fail.
    EXPECT_NE(xml.find("<Batch>\n  <Name>Invoices</Name>\n  <Images>\n    <Image Index=\"0\">"
                       "Invoices\\Page 1.tif</Image>\n  </Images>\n</Batch>"),
              std::string::npos)
        << xml;
}

// --- Batch folders ------------------------------------------------------

TEST_F(FolderExport, RepeatedExports_TakeTheNextFreeFolderName) {
    AddImagePage(*Batch, Pattern(Image::ctGray, 1));
    const CExportOptions options = WithFolder(FolderOptions(ifTif, icGray));
    // A description without its folder still holds the name.
    Root.Write(u"Invoices2.xml", "taken");
    for (const char* expected : {"Invoices", "Invoices1", "Invoices3"}) {
        // Without this the second pass would be a resume into "Invoices" and would not look for a
        // new folder.
        ResultPath.Empty();
        Exported.DeleteAll();
        ASSERT_TRUE(Export(etFolder, options));
        EXPECT_EQ(ResultPath.ToUtf8(), RootFile(expected));
    }
    EXPECT_EQ(FS::ReadFileBytes(Root.File(u"Invoices2.xml")), "taken");
}

// Every name the name check accepts exports: the longest ones, in letters
// of one and of two bytes, numbered for a second document of the same
// name and for a second export of the batch, with the description beside.
TEST_F(FolderExport, LongestNamesTheCheckAccepts_AllExport) {
    // Both names take 248 bytes in UTF-8: 248 letters of one byte, or 124 of two. With " (2)" and
    // ".tif" simply added, the second document's file name would come to 256 bytes, one more than
    // the 255 that common file systems allow.
    for (const CUnicodeString& name : {CUnicodeString(248, u'n'), CUnicodeString(124, u'\u00e9')}) {
        SCOPED_TRACE(name.ToUtf8().size());
        CUnicodeString message;
        ASSERT_TRUE(CheckItemName(name, message)) << message.ToUtf8();
        std::filesystem::remove_all(Root.PathUtf8());
        FS::MakeDir(Root.Path());
        {
            CUndoGroupScope group(Undo());
            Ws().RemoveBatch(*Batch, true);
        }
        // The exporter made before was given the batch just removed, so a new one is needed.
        // MakeBatch also points the fixture's Batch at the new batch, which the lines below fill.
        Exporter = std::make_unique<CBatchExporter>(&MakeBatch(), &ExportOwner, &Host);
        Batch->Rename(name);
        AddDocumentWith(name.c_str(), 1);
        AddDocumentWith(u"Other", 1).Rename(name);
        AddImagePage(*Batch, Pattern(Image::ctGray, 3));
        for (int run = 0; run < 2; ++run) {
            ResultPath.Empty();
            Exported.DeleteAll();
            ASSERT_TRUE(Export(etFolder, WithFolder(FolderOptions(ifTif, icGray)))) << run;
        }
        EXPECT_EQ(ExportOwner.TakeEvents("AskUser"), std::vector<std::string>{});
        // Two batch folders with three files each, two descriptions.
        EXPECT_EQ(ReadTree(Root.PathUtf8()).size(), 10u);
    }
}

TEST_F(FolderExport, BatchNameThatIsNoPathComponent_IsRefused) {
    Batch->Rename(u"../Invoices");
    AddImagePage(*Batch, Pattern(Image::ctGray, 1));
    EXPECT_FALSE(Export(etFolder, WithFolder(FolderOptions(ifTif, icGray))));
    const auto questions = ExportOwner.TakeEvents("AskUser");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("../Invoices"), std::string::npos);
    // The name was refused before a folder was chosen, so no path is left that a later run might
    // take for a started export.
    EXPECT_TRUE(ResultPath.IsEmpty());
    EXPECT_TRUE(ReadTree(Root.PathUtf8()).empty());
}

// --- Resume -------------------------------------------------------------

TEST_F(FolderExport, Resume_RemovesTheItemToRemoveInsideTheBatchFolder) {
    BuildStandardBatch();
    const CExportOptions options = WithFolder(FolderOptions(ifTif, icGray, dsAsFolder));
    FS::MakeDir(Root.File(u"Invoices/Contract"));
    Root.Write(u"Invoices/Contract/Page 1.tif", "half");
    Root.Write(u"Invoices/stray.tif", "half");
    // The first pass removes a folder with its contents, the second a single file. Both runs
    // resume in the same batch folder.
    for (const char* item : {"Invoices/Contract", "Invoices/stray.tif"}) {
        ResultPath = Root.File(u"Invoices");
        ItemToRemove = CUnicodeString::FromUtf8(RootFile(item));
        Exported.DeleteAll();
        // Leaves only child 0 to do, the empty document, which writes nothing. The removed path is
        // therefore not made again, and its absence proves the removal.
        for (int i : {1, 2, 3, 4, 5})
            Exported.Set(i);
        ASSERT_TRUE(Export(etFolder, options)) << item;
        EXPECT_FALSE(FS::Exists(CUnicodeString::FromUtf8(RootFile(item))));
        EXPECT_TRUE(ItemToRemove.IsEmpty());
    }
    EXPECT_TRUE(FS::AccessFile(Root.File(u"Invoices.xml")));
}

TEST_F(FolderExport, Resume_RefusesToTouchAnythingOutsideItsDestination) {
    AddImagePage(*Batch, Pattern(Image::ctGray, 1));
    const CExportOptions options = WithFolder(FolderOptions(ifTif, icGray));
    TestSupport::CTempFolder elsewhere;
    elsewhere.Write(u"keep.txt", "keep");
    FS::MakeDir(Root.File(u"Invoices"));
    // In order: an item that begins inside the batch folder but climbs out through "..", a file
    // elsewhere, the batch folder itself, a batch folder outside the export root, and the root
    // itself as the batch folder. The first would pass a plain comparison of path beginnings.
    const struct {
        CUnicodeString Result;
        CUnicodeString Item;
    } cases[] = {
        {Root.File(u"Invoices"), Root.File(u"Invoices/../../") + FS::GetNameExt(elsewhere.Path())},
        {Root.File(u"Invoices"), elsewhere.File(u"keep.txt")},
        {Root.File(u"Invoices"), Root.File(u"Invoices")},
        {elsewhere.Path(), elsewhere.File(u"keep.txt")},
        {Root.Path(), {}},
    };
    for (const auto& c : cases) {
        ResultPath = c.Result;
        ItemToRemove = c.Item;
        EXPECT_FALSE(Export(etFolder, options)) << c.Item.ToUtf8();
        const auto questions = ExportOwner.TakeEvents("AskUser");
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_NE(questions[0].find("outside"), std::string::npos) << questions[0];
        EXPECT_EQ(FS::ReadFileBytes(elsewhere.File(u"keep.txt")), "keep");
        // The batch folder must survive as well, above all in the third case, where it is the item
        // to remove.
        EXPECT_TRUE(FS::AccessDir(Root.File(u"Invoices")));
    }
    EXPECT_TRUE(Exported.IsEmpty());
}

TEST_F(FolderExport, NewExport_HandsItsFolderOnBeforeMakingIt) {
    AddImagePage(*Batch, Pattern(Image::ctGray, 1));
    AddImagePage(*Batch, Pattern(Image::ctGray, 2));
    // Takes the plain name, so the export has to choose "Invoices1".
    FS::MakeDir(Root.File(u"Invoices"));
    std::vector<std::string> seen;
    Host.OnResumeValues = [&](const CExportResumeValues& resume) {
        // Whether the folder exists is looked up during the call, which records the order of
        // handing on the name and making the folder.
        seen.push_back(resume.ResultPath.ToUtf8() + (FS::Exists(resume.ResultPath) ? " made" : "") +
                       " " + std::to_string(resume.ExportedItemIndices.GetCount()));
    };
    ASSERT_TRUE(Export(etFolder, WithFolder(FolderOptions(ifTif, icGray))));
    const std::string folder = RootFile("Invoices1");
    // The name is handed on first without a folder, then with the folder made and nothing
    // exported, then after each of the two pages. A run that stops at any of these points leaves
    // values a resume can start from.
    EXPECT_EQ(seen, (std::vector<std::string>{folder + " 0", folder + " made 0", folder + " made 1",
                                              folder + " made 2"}));
}

// A run killed right after it handed on its folder's name: the resume
// makes the folder itself, no second one.
TEST_F(FolderExport, ResumeOfARunThatMadeNoFolderYet_MakesItThere) {
    AddImagePage(*Batch, Pattern(Image::ctGray, 1));
    // Only the path is set and no item is marked as exported. That is what tells this case from a
    // lost folder, which is an error once something has been delivered.
    ResultPath = Root.File(u"Invoices");
    ASSERT_TRUE(Export(etFolder, WithFolder(FolderOptions(ifTif, icGray))));
    EXPECT_EQ(ResultPath, Root.File(u"Invoices"));
    EXPECT_EQ(Names(ReadTree(Root.PathUtf8())),
              (std::vector<std::string>{"Invoices.xml", "Invoices/", "Invoices/Page 1.tif"}));
}

// What a killed run left on its way into the batch folder goes with the
// resume: the folder ends up holding only what was delivered.
TEST_F(FolderExport, Resume_RemovesWhatAKilledRunLeftInTheBatchFolder) {
    BuildStandardBatch();
    // The child ends at once and is waited for, which gives the id of a process that is no longer
    // running. The leftovers carry it in their names and so belong to no live export.
    const pid_t ended = TestSupport::StartChildProcess([] {});
    ASSERT_EQ(TestSupport::WaitForChildProcess(ended), 0);
    const std::string left = ".pl-tmp-" + std::to_string(ended) + "-Ab12Cd";
    const CExportOptions options = WithFolder(FolderOptions(ifPdf, icGray, dsAsFolder));
    ASSERT_TRUE(Export(etFolder, options));
    const auto delivered = ReadTree(Root.PathUtf8());
    FS::Remove(Root.File(u"Invoices.xml"));
    // One leftover lies in the batch folder and one in a document's folder, so the clean-up has to
    // reach into subfolders.
    for (const std::string& name : {"Invoices/" + left, "Invoices/Contract/" + left + ".xml"})
        Root.Write(CUnicodeString::FromUtf8(name), "half");
    // ResultPath and Exported still hold the first run's values, so this is a resume with all
    // items done. It still has to clear the leftovers and write the description again.
    ASSERT_TRUE(Export(etFolder, options));
    EXPECT_EQ(Names(ReadTree(Root.PathUtf8())), Names(delivered));
}

TEST_F(FolderExport, ResumeWithTheBatchFolderGone_SaysSo) {
    AddImagePage(*Batch, Pattern(Image::ctGray, 1));
    AddImagePage(*Batch, Pattern(Image::ctGray, 2));
    ResultPath = Root.File(u"Invoices");
    // One page counts as delivered, but its folder does not exist. Making a new folder would give
    // a batch without that page, so the run must stop with an error.
    Exported.Set(0);
    EXPECT_FALSE(Export(etFolder, WithFolder(FolderOptions(ifTif, icGray))));
    const auto questions = ExportOwner.TakeEvents("AskUser");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0],
              "AskUser " + VObj::GetMessageText(ERR_PL_LOST_PREV_EXPORT_DESTINATION).ToUtf8());
    // Neither the folder nor a description may have been made on the way to the error.
    EXPECT_TRUE(ReadTree(Root.PathUtf8()).empty());
}

} // namespace
