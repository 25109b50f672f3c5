/*
 * Checks the XML files that carry an export task out and its result back, by writing values,
 * looking at the file and reading it into values that were filled beforehand. A task file also
 * holds the batch, which a read rebuilds in a second, empty batch; a result file holds none.
 * Reading consumes the file, so a test that looks at the file itself must do so before the read.
 * The last test runs the same format through CExportTaskFiles, where a bad result becomes a
 * warning instead of an exception.
 */
#include "export/ExportTaskFile.h"

#include "foundation/IndexSet.h"
#include "foundation/XmlSerialization.h"
#include "resources/messages/xml.h"
#include "support/CheckError.h"
#include "workspace/WorkspaceFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

using VObj::CUnicodeString;
namespace FS = VObj::FileSystem;

using CValues = CExportTaskFileContent;

class ExportTaskFile : public CWorkspaceFixture {
protected:
    // Without options this takes the longer overload with a null options pointer. The export type
    // is still passed there, which lets a test show that it does not reach the file.
    void Write(bool taskFile, int32_t taskId, const CValues& v, CBatch* batch = nullptr,
               bool withOptions = true) {
        if (withOptions)
            WriteExportTaskFile(taskFile, taskId, batch, v);
        else
            WriteExportTaskFile(taskFile, taskId, v.ExportType, batch, nullptr, v.ResultPath,
                                v.Time, v.Notes, v.ExportedItemIndices, v.ItemToRemove, v.DestID,
                                v.Success);
    }
    // The values are both input and output: what the file does not mention keeps what the caller
    // put in. For a task file the batch is the one to be filled.
    bool Read(bool taskFile, int32_t taskId, CValues& v, CBatch* batch = nullptr) {
        return ReadExportTaskFile(taskFile, taskId, batch, v);
    }
    // A task id can have a task file and a result file at the same time; the flag picks which path
    // is meant.
    static bool FileExists(int32_t taskId, bool taskFile) {
        return FS::AccessFile(GetBatchXmlFilePath(taskId, taskFile));
    }
    // The root of the file as "name attr=value ... | child child ...".
    static std::string Outline(int32_t taskId, bool taskFile) {
        Xml::CDocument document;
        EXPECT_TRUE(LoadXmlDocument(document, GetBatchXmlFilePath(taskId, taskFile)));
        Xml::CElement root = GetOrCreateRootElement(document, true, {});
        std::string text = root.Name().ToUtf8();
        // Attributes come out in the order of this list and are skipped where absent, while the
        // children below keep their order in the file. An expected outline therefore pins the
        // element order but not the attribute order.
        for (const char16_t* name : {u"Success", u"Type", u"Priority", u"HLTaskID"}) {
            CUnicodeString value;
            if (root.GetAttribute(name, value))
                text += " " + CUnicodeString(name).ToUtf8() + "=" + value.ToUtf8();
        }
        text += " |";
        for (Xml::CElement child : root.ChildElements())
            text += " " + child.Name().ToUtf8();
        return text;
    }
    static std::string ElementText(int32_t taskId, bool taskFile, const char16_t* name) {
        Xml::CDocument document;
        EXPECT_TRUE(LoadXmlDocument(document, GetBatchXmlFilePath(taskId, taskFile)));
        Xml::CElement root = GetOrCreateRootElement(document, true, {});
        return ReadElementText(FindChildElement(root, name)).ToUtf8();
    }
    static VObj::CHashTable<int32_t> Set(std::initializer_list<int32_t> members) {
        VObj::CHashTable<int32_t> set;
        for (int32_t member : members)
            set.Set(member);
        return set;
    }
    // What a reader holds before it reads: to be left alone where the file
    // is silent.
    static CValues Preset() {
        // These values differ from the ones the tests write, such as index 7 and destination 99,
        // so a value that was kept can be told from one that was read.
        CValues v;
        v.ExportType = etGW;
        v.ExportOptions.GWOptions.Workflow = u"kept";
        v.ResultPath = u"old result";
        v.Time = u"old time";
        v.Notes = u"old notes";
        v.ItemToRemove = u"old item";
        v.ExportedItemIndices = Set({7});
        v.DestID = 99;
        v.Success = false;
        return v;
    }
    CBatch& BatchWithItems() {
        // Gives three children: a document of two pages, a loose page and a document of one page,
        // so two documents and four pages. The double space in the name must survive the round
        // trip, where the names are compared.
        CBatch& batch = AddBatch("Invoices  March 1");
        CDocument& contract = AddDocument(batch, "Contract");
        AddPages(contract, 2);
        AddPage(batch);
        AddPages(AddDocument(batch, "Letter"), 1);
        return batch;
    }
};

TEST_F(ExportTaskFile, SuccessfulResult_HoldsOnlySuccessAndTheValuesGiven) {
    CValues written;
    written.ExportType = etFTP;
    written.ExportOptions.FTPOptions.URL = u"ftp://example.org/in";
    written.ResultPath = u"/export/Invoices";
    written.Time = u"19.12.2026 05:10";
    // Set although the export succeeded, to show that the indices, like the type and the options,
    // are left out of a successful result.
    written.ExportedItemIndices = Set({0, 1});
    written.Success = true;
    Write(false, 17, written);

    EXPECT_TRUE(FileExists(17, false));
    EXPECT_FALSE(FileExists(17, true));
    EXPECT_EQ(Outline(17, false), "ExportTaskProcessed Success=1 | ResultPath Time");

    CValues read = Preset();
    ASSERT_TRUE(Read(false, 17, read));
    EXPECT_TRUE(read.Success);
    EXPECT_EQ(read.ResultPath, u"/export/Invoices");
    EXPECT_EQ(read.Time, u"19.12.2026 05:10");
    // Absent elements leave the reader's values, and a success carries no
    // type, options or indices.
    const CValues preset = Preset();
    EXPECT_EQ(read.Notes, preset.Notes);
    EXPECT_EQ(read.ItemToRemove, preset.ItemToRemove);
    EXPECT_EQ(read.DestID, preset.DestID);
    EXPECT_EQ(read.ExportType, etGW);
    EXPECT_EQ(read.ExportOptions, preset.ExportOptions);
    EXPECT_EQ(read.ExportedItemIndices, preset.ExportedItemIndices);
}

TEST_F(ExportTaskFile, FailedResult_CarriesTheResumeValues) {
    CValues written;
    written.ExportType = etHL;
    written.ExportOptions.HLOptions.LocalProjectPath = u"https://hl.example.org/Project";
    written.ExportOptions.HLOptions.BatchTypeID = 12;
    written.ResultPath = u"4711";
    written.Time = u"19.12.2026 05:11";
    // XML parsers turn a raw carriage return and line feed into a single line feed, so the writer
    // has to protect the carriage return for the notes to compare equal after the read.
    written.Notes = u"The server\r\ndid not answer.";
    written.ItemToRemove = u"doc-88";
    // Zero is a real destination id: DestID must appear in the outline below and replace the
    // reader's 99.
    written.DestID = 0;
    written.ExportedItemIndices = Set({0, 2, 5});
    Write(false, 3, written);
    EXPECT_EQ(Outline(3, false), "ExportTaskProcessed Success=0 Type=HL | ItemToRemove DestID "
                                 "ResultPath Time Notes ToHollinder ExportedItemIndices");

    CValues read = Preset();
    // The preset is already false, so it is turned round here; otherwise the check after the read
    // would pass even if Success were not read.
    read.Success = true;
    ASSERT_TRUE(Read(false, 3, read));
    EXPECT_FALSE(read.Success);
    EXPECT_EQ(read.ExportType, etHL);
    EXPECT_EQ(read.ExportOptions.HLOptions, written.ExportOptions.HLOptions);
    EXPECT_EQ(read.ExportOptions.GWOptions,
              Preset().ExportOptions.GWOptions); // other parts untouched
    EXPECT_EQ(read.ResultPath, written.ResultPath);
    EXPECT_EQ(read.Time, written.Time);
    EXPECT_EQ(read.Notes, written.Notes);
    EXPECT_EQ(read.ItemToRemove, written.ItemToRemove);
    EXPECT_EQ(read.DestID, 0);
    EXPECT_EQ(read.ExportedItemIndices, written.ExportedItemIndices);
}

TEST_F(ExportTaskFile, TaskFileWithEmptyValues_HoldsBatchTypeAndOptionsOnly) {
    CBatch& batch = BatchWithItems();
    CValues written;
    written.ExportType = etFolder;
    written.ExportOptions.FolderOptions.Path = u"/export";
    Write(true, 5, written, &batch);

    EXPECT_EQ(Outline(5, true), "ExportTask Type=Folder | Name Items ToFolder");

    // A task file without indices clears the reader's set.
    CValues read = Preset();
    // The read fills a batch of its own, so the source batch stays as it was written.
    CBatch& target = AddBatch("Target");
    ASSERT_TRUE(Read(true, 5, read, &target));
    EXPECT_EQ(read.ExportType, etFolder);
    EXPECT_EQ(read.ExportOptions.FolderOptions, written.ExportOptions.FolderOptions);
    EXPECT_TRUE(read.ExportedItemIndices.IsEmpty());
    EXPECT_EQ(read.ResultPath, Preset().ResultPath);
    EXPECT_EQ(read.DestID, 99);
}

TEST_F(ExportTaskFile, TaskFileWithoutOptions_HasNoTypeAndLeavesTheReadersType) {
    CBatch& batch = BatchWithItems();
    CValues written;
    // The type is given but the options are not. The file then has no Type attribute, and the
    // reader keeps etGW.
    written.ExportType = etFTP;
    written.ExportedItemIndices = Set({1});
    Write(true, 6, written, &batch, false);
    EXPECT_EQ(Outline(6, true), "ExportTask | Name Items ExportedItemIndices");

    CValues read = Preset();
    CBatch& target = AddBatch("Target");
    ASSERT_TRUE(Read(true, 6, read, &target));
    EXPECT_EQ(read.ExportType, etGW);
    EXPECT_EQ(read.ExportOptions, Preset().ExportOptions);
    EXPECT_EQ(read.ExportedItemIndices, Set({1}));
}

TEST_F(ExportTaskFile, Indices_AreWrittenInTheSetsOrderAndReadBackAsTheSet) {
    CValues written;
    written.ExportedItemIndices = Set({3, 1});
    Write(true, 8, written, &BatchWithItems());
    // The expected text is made from the same set by the same function, so the test does not
    // depend on whether the hash table yields 1 or 3 first.
    EXPECT_EQ(ElementText(8, true, u"ExportedItemIndices"),
              IndexSetToString(written.ExportedItemIndices).ToUtf8());

    CValues read;
    ASSERT_TRUE(Read(true, 8, read, &AddBatch("Target")));
    EXPECT_EQ(read.ExportedItemIndices.GetCount(), 2);
    EXPECT_TRUE(read.ExportedItemIndices.Has(1));
    EXPECT_TRUE(read.ExportedItemIndices.Has(3));
}

TEST_F(ExportTaskFile, TaskFile_RoundTripsTheBatchWithDocumentsAndPages) {
    CBatch& batch = BatchWithItems();
    batch.SetPriority(prHigh);
    CValues written;
    written.ExportType = etFTP;
    written.ExportOptions.FTPOptions.URL = u"ftp://example.org/in";
    written.ExportOptions.FTPOptions.LoginType = ltAuthorized;
    written.ExportOptions.FTPOptions.Login = u"scanner";
    written.ExportOptions.FTPOptions.Password = u"s3cret";
    written.ExportOptions.FTPOptions.ImageSavingOptions.Format = ifPdf;
    written.ResultPath = u"ftp://example.org/in/Invoices";
    written.ItemToRemove = u"Letter.pdf";
    written.DestID = 4;
    written.ExportedItemIndices = Set({0, 1});
    Write(true, 21, written, &batch);
    // The options may hold a stored password.
    EXPECT_EQ(std::filesystem::status(GetBatchXmlFilePath(21, true).ToUtf8()).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The bytes are fetched before the read below, which deletes the file. The password must not
    // stand in them as plain text.
    const std::string file = FS::ReadFileBytes(GetBatchXmlFilePath(21, true));
    EXPECT_EQ(file.find("s3cret"), std::string::npos);

    CBatch& target = AddBatch("Target");
    CValues read = Preset();
    ASSERT_TRUE(Read(true, 21, read, &target));
    EXPECT_EQ(target.GetName(), batch.GetName());
    EXPECT_EQ(target.GetPriority(), prHigh);
    // Tree compares the two batches as text; the counts after it give absolute numbers, so two
    // equally empty batches could not pass.
    EXPECT_EQ(Tree(target), Tree(batch));
    EXPECT_EQ(target.GetDocumentCount(), 2);
    EXPECT_EQ(target.GetPageCount(), 4);
    EXPECT_EQ(read.ExportType, etFTP);
    EXPECT_EQ(read.ExportOptions.FTPOptions, written.ExportOptions.FTPOptions);
    EXPECT_EQ(read.ResultPath, written.ResultPath);
    EXPECT_EQ(read.ItemToRemove, written.ItemToRemove);
    EXPECT_EQ(read.DestID, 4);
    EXPECT_EQ(read.ExportedItemIndices, written.ExportedItemIndices);
    // The station writes no time or notes into a task file.
    EXPECT_EQ(read.Time, Preset().Time);
    EXPECT_EQ(read.Notes, Preset().Notes);
    EXPECT_FALSE(FileExists(21, true));
}

TEST_F(ExportTaskFile, SecondRead_AnswersFalse) {
    CValues written;
    written.Success = true;
    Write(false, 9, written);
    CValues read;
    EXPECT_TRUE(Read(false, 9, read));
    EXPECT_FALSE(FileExists(9, false));
    // The first read may have changed the values, so they are reset; the second read must then
    // answer false and leave them alone.
    read = Preset();
    EXPECT_FALSE(Read(false, 9, read));
    EXPECT_EQ(read.ResultPath, Preset().ResultPath);
}

// Damaged files are deleted so that they do not come back at every start;
// what is XML but holds a bad value raises as well.
TEST_F(ExportTaskFile, DamagedFile_IsDeleted) {
    struct CCase {
        const char* Text;
        const char* Error; // empty: false without an error
    } cases[] = {
        {"this is no XML", ""},
        {"", ""},
        {"<?xml version=\"1.0\"?>", ""},
        {"<ExportTaskProcessed Success=\"true\"><DestID>x1</DestID></ExportTaskProcessed>",
         "ERR_XML_UNCONVERTABLE_VALUE"},
        {"<ExportTaskProcessed Success=\"maybe\"/>", "ERR_XML_UNCONVERTABLE_VALUE"},
        {"<ExportTaskProcessed Success=\"false\" Type=\"Fax\"/>", "ERR_XML_UNCONVERTABLE_VALUE"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // Written anew on each pass, because the read of the pass before deleted the file whether
        // it raised an error or not.
        FS::WriteFileAtomic(GetBatchXmlFilePath(11, false), c.Text);
        CValues read = Preset();
        // Starts as true, so a false can come only from Read. When Read throws, the assignment
        // does not happen and the variable stays true, which is why the answer is checked only for
        // the cases without an error.
        bool answer = true;
        const TestSupport::CCheckError error =
            TestSupport::CheckErrorOf([&] { answer = Read(false, 11, read); });
        // CheckErrorOf gives an empty id when nothing was thrown, so the same comparison covers
        // both kinds of case.
        EXPECT_EQ(error.Id.View(), std::string_view(c.Error));
        if (!*c.Error) {
            EXPECT_FALSE(answer);
        }
        EXPECT_FALSE(FileExists(11, false));
    }
}

TEST_F(ExportTaskFile, MissingFile_AnswersFalse) {
    CValues read = Preset();
    EXPECT_FALSE(Read(true, 12, read, &AddBatch("Target")));
    // A task file without indices clears the set, but here there is no file at all, and the set
    // must stay.
    EXPECT_EQ(read.ExportedItemIndices, Preset().ExportedItemIndices);
}

// The workspace's seam: pending task files and results through the same
// format, and an unreadable result given as a warning.
TEST_F(ExportTaskFile, WorkspaceSeam_WritesTaskFilesAndReadsResults) {
    CExportTaskFiles files;
    CBatch& batch = BatchWithItems();
    CExportTaskFileContent pending;
    pending.ExportType = etGW;
    pending.ExportOptions.GWOptions.ServerLocation = u"/srv/hot";
    pending.ExportOptions.GWOptions.Workflow = u"Invoices";
    pending.ResultPath = u"/srv/hot/Invoices";
    pending.ExportedItemIndices = Set({2});
    files.WritePendingTaskFile(30, batch, pending);
    // Read back by the plain function rather than the seam, which shows that both share one
    // format.
    CValues task;
    ASSERT_TRUE(Read(true, 30, task, &AddBatch("Target")));
    EXPECT_EQ(task.ExportType, etGW);
    EXPECT_EQ(task.ExportOptions.GWOptions, pending.ExportOptions.GWOptions);
    EXPECT_EQ(task.ExportedItemIndices, pending.ExportedItemIndices);

    CValues result;
    result.ExportType = etGW;
    result.ExportOptions = pending.ExportOptions;
    result.ResultPath = u"/srv/hot/Invoices";
    result.Notes = u"Stopped.";
    result.ExportedItemIndices = Set({0, 2});
    // Uses id 30 again; the result has its own path, so it does not collide with the task file of
    // that id.
    Write(false, 30, result);
    CExportTaskFileContent content;
    ASSERT_TRUE(files.ReadTaskResultFile(30, content));
    EXPECT_FALSE(content.Success);
    EXPECT_EQ(content.ExportType, etGW);
    EXPECT_EQ(content.ExportOptions.GWOptions, pending.ExportOptions.GWOptions);
    EXPECT_EQ(content.Notes, u"Stopped.");
    EXPECT_EQ(content.ExportedItemIndices, result.ExportedItemIndices);
    // The result was consumed by the read before. A file that is simply not there answers false
    // and, as the next check shows, gives no warning.
    EXPECT_FALSE(files.ReadTaskResultFile(30, content));
    EXPECT_TRUE(Warnings.Warnings.empty());

    // The value of Success cannot be converted. ReadExportTaskFile raises for this kind of damage;
    // the seam catches it, answers false and adds one warning, and the file is still deleted.
    FS::WriteFileAtomic(GetBatchXmlFilePath(31, false), "<ExportTaskProcessed Success=\"yes!\"/>");
    EXPECT_FALSE(files.ReadTaskResultFile(31, content));
    EXPECT_EQ(Warnings.Warnings.size(), 1u);
    EXPECT_FALSE(FileExists(31, false));
}

} // namespace
