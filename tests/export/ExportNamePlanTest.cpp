/*
 * Checks how batch, document and page names become file and folder names for an export, without
 * writing any export. The first test gives names straight to MakeDocumentExportName; the others
 * fill the fixture's batch, build a CExportNamePlan from it and read the entries by child
 * position. A plan follows the options given to its constructor, so changed options need a new
 * plan.
 */
#include "export/ExportNamePlan.h"

#include "ExportFixture.h"
#include "resources/messages/export.h"

#include <gtest/gtest.h>

namespace {

using VObj::CUnicodeString;

TEST(ExportNames, MakeDocumentExportName_SetsPageLikeNamesApart) {
    // A name that reads as a page number from 1 up gets ".doc" added, in either letter case. "Page
    // 3.doc" gets it a second time, because "Page 3" already becomes that text.
    const struct {
        const char16_t* Name;
        const char16_t* Export;
    } cases[] = {
        {u"Page 3", u"Page 3.doc"},
        {u"Page 3.doc", u"Page 3.doc.doc"},
        {u"page 12.DOC", u"page 12.DOC.doc"},
        {u"Page 0", u"Page 0"},
        {u"Contract", u"Contract"},
        {u"Page", u"Page"},
        {u"Page 3a", u"Page 3a"},
        {u"Page .doc", u"Page .doc"},
        {u"Page -2", u"Page -2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeDocumentExportName(c.Name).ToUtf8(), CUnicodeString(c.Export).ToUtf8())
            << CUnicodeString(c.Name).ToUtf8();
}

class ExportNamePlan : public CExportFixture {};

TEST_F(ExportNamePlan, EqualNames_GetNumberedWithoutRegardToCase) {
    AddDocumentWith(u"Contract", 2);
    AddDocumentWith(u"Other", 1).Rename(u"contract");
    AddDocumentWith(u"Third", 1).Rename(u"Contract");
    AddDocumentWith(u"Empty", 0).Rename(u"Contract");
    CImageSavingOptions options;
    options.Format = ifPdf;
    const CExportNamePlan plan(*Batch, options);
    ASSERT_EQ(plan.GetCount(), 4);
    EXPECT_EQ(plan.GetItem(0).Entry.ToUtf8(), "Contract.pdf");
    EXPECT_EQ(plan.GetItem(1).Entry.ToUtf8(), "contract (2).pdf");
    EXPECT_EQ(plan.GetItem(2).Entry.ToUtf8(), "Contract (3).pdf");
    EXPECT_TRUE(plan.GetItem(3).Entry.IsEmpty()) << "an empty document writes nothing";

    // As folders: a document's folder cannot take a loose page's file name.
    options.DocumentSavingType = dsAsFolder;
    AddImagePage(*Batch, Pattern(Image::ctGray, 1));
    // The documents hold pages 1 to 4, so the loose page is page 5. The renamed document comes
    // first and takes "Page 5.pdf"; the page then gets " (2)" before its extension.
    static_cast<CDocument*>(Batch->First())->Rename(u"Page 5.pdf");
    const CExportNamePlan folders(*Batch, options);
    EXPECT_EQ(folders.GetItem(0).Entry.ToUtf8(), "Page 5.pdf");
    EXPECT_TRUE(folders.GetItem(0).IsFolder);
    ASSERT_EQ(folders.GetItem(0).PageFiles.GetCount(), 2);
    EXPECT_EQ(folders.GetItem(0).PageFiles[1].ToUtf8(), "Page 2.pdf");
    EXPECT_EQ(folders.GetItem(4).Entry.ToUtf8(), "Page 5 (2).pdf");
}

TEST_F(ExportNamePlan, NamesThatAreNoPathComponent_AreRefusedForTheirItemOnly) {
    for (const char16_t* bad : {u"..", u"in/out", u"tab\x01"}) {
        AddDocumentWith(u"Good", 1);
        AddDocumentWith(u"Bad", 1).Rename(bad);
    }
    AddDocumentWith(u"Long", 1).Rename(CUnicodeString(254, u'x'));
    CImageSavingOptions options;
    const CExportNamePlan plan(*Batch, options);
    for (int i = 0; i < plan.GetCount(); ++i) {
        // Building the plan raises nothing; GetItem does, for the item asked for. Items 0, 2 and 4
        // are good and 1, 3 and 5 bad; item 6 is even too but has the long name, hence the bound.
        if (i % 2 == 0 && i < 6) {
            EXPECT_NO_THROW(plan.GetItem(i));
            continue;
        }
        try {
            plan.GetItem(i);
            ADD_FAILURE() << "item " << i << " has a bad name";
        } catch (const VObj::CCheckException& error) {
            EXPECT_EQ(error.GetErrorId().View(), ERR_PL_EXPORT_BAD_NAME.View());
        }
    }
    EXPECT_EQ(MakeBatchFolderName(u"Invoices", 2).ToUtf8(), "Invoices2");
    EXPECT_THROW(MakeBatchFolderName(u"..", 0), VObj::CCheckException);
}

} // namespace
