/*
 * Exercises saving and loading the batch-types XML together with its side files, which lie beside
 * it in a folder of the same name with the extension "spr". Station A saves into a shared folder
 * and station B loads from there, taking ids from its own id space and copying the side files
 * under the new numbers. An empty path means the own file of the installed station, and there the
 * ids stay as they are. Paths and ids come from the installed context, so a test has to activate
 * the right station before it saves or loads.
 */
#include "workspace/BatchTypesFile.h"

#include "foundation/PasswordScrambling.h"
#include "foundation/SharedDefs.h"
#include "foundation/XmlSerialization.h"
#include "platform/veltobj/Exception.h"
#include "platform/veltobj/FileSystem.h"
#include "resources/messages/batchtypes.h"
#include "resources/messages/veltobj.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/WarningRecorder.h"
#include "workspace/BatchTypeCollection.h"
#include "workspace/BatchTypeTestContext.h"
#include "workspace/RecordXmlTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>

using VObj::CUnicodeString;
namespace FileSystem = VObj::FileSystem;

namespace {

// Leaves the UID empty, so Add creates one.
std::unique_ptr<CBatchType> NewType(const char* name, int32_t scanId = -1) {
    auto type = std::make_unique<CBatchType>();
    type->Name = name;
    type->ScanSourceOptions.ScanID = scanId;
    return type;
}

std::string Read(const CUnicodeString& path) {
    return FileSystem::ReadFileBytes(path);
}

// The macro is joined with the folder name at compile time, so it has to be a string literal.
CUnicodeString TestData(const char* name) {
    return FileSystem::Merge(PAPERLANE_TEST_DATA_DIR "/batchtypes", name);
}

// Two stations, each with its own data folder, in one isolated home.
class BatchTypesFileTest : public TestSupport::CIsolatedEnvironment {
protected:
    void SetUp() override {
        CIsolatedEnvironment::SetUp();
        for (const char* folder : {"a", "b", "share"})
            FileSystem::MakeDir(m_root.File(folder), 0700);
        // B is built first, so that A is the installed station when a test starts. B gets no
        // default type here; the test that needs one inserts it.
        m_b = std::make_unique<CFakeBatchTypeContext>(m_root.File(u"b"));
        m_a = std::make_unique<CFakeBatchTypeContext>(m_root.File(u"a"));
        m_a->Types.InsertDefaultBatchType(std::make_unique<CBatchType>());
    }
    void TearDown() override {
        // Reverse order of construction: A's destructor installs B again, and B's then installs
        // what was there before. The other way round, A would put back a pointer to the destroyed
        // B.
        m_a.reset();
        m_b.reset();
        CIsolatedEnvironment::TearDown();
    }
    // A side file of station A, with its name as content.
    void WriteSideFile(CFakeBatchTypeContext& station, int32_t id, int which) {
        m_a->Activate();
        CUnicodeString path = GetBatchTypeSideFilePath(id, which, station.ProfilesFolder());
        FileSystem::MakeDir(station.ProfilesFolder(), 0700);
        // The content keeps the original name after a copy under another number, so a file "2.prf"
        // that holds "0.prf" shows where it came from.
        FileSystem::WriteFileAtomic(path, FileSystem::GetNameExt(path).ToUtf8());
    }

    std::unique_ptr<CFakeBatchTypeContext> m_a;
    std::unique_ptr<CFakeBatchTypeContext> m_b;
};

} // namespace

TEST(BatchTypesFilePathsTest, SideFileNames) {
    TestSupport::CTempFolder data;
    CFakeBatchTypeContext station(data.Path());
    CUnicodeString profiles = data.File(u"BatchTypes.spr");
    // An empty path stands for the station's own file, so its folder is next to "BatchTypes.xml".
    // Otherwise the extension is replaced, or added where the name has none.
    EXPECT_EQ(GetDefaultProfilesFolder(u""), profiles);
    EXPECT_EQ(GetDefaultProfilesFolder(u"/x/Exported.xml"), u"/x/Exported.spr");
    EXPECT_EQ(GetDefaultProfilesFolder(u"/x/NoExtension"), u"/x/NoExtension.spr");
    // An empty folder argument means the station's profiles folder. The flag chooses between the
    // extensions "prf" and "ntp".
    EXPECT_EQ(GetScanProfilePath(12, false, u""), profiles + u"/12.prf");
    EXPECT_EQ(GetScanProfilePath(12, true, u"/p"), u"/p/12.ntp");
    EXPECT_EQ(GetScanPreviewPath(0, u"/p"), u"/p/0.prv");
    EXPECT_EQ(GetTemporaryBatchTypesFilePath(),
              FileSystem::Merge(GetDataFolder(), u"TmpBatchTypes.xml"));

    // Accepted is a decimal id from 0 to 65535 followed by one of three lower-case extensions and
    // nothing else. Leading zeros are refused, so an id has a single spelling, and path parts are
    // refused as well. The last row begins with a full-width digit, which is not an ASCII one.
    struct {
        const char* Name;
        bool Accepted;
    } names[] = {
        {"0.prf", true},    {"65535.ntp", true}, {"17.prv", true},      {"65536.prf", false},
        {"017.prf", false}, {"-1.prf", false},   {"1.PRF", false},      {"1.prf.x", false},
        {"1.tif", false},   {".prf", false},     {"../1.prf", false},   {"1/2.prf", false},
        {"1", false},       {"", false},         {"100000.prf", false}, {"１.prf", false},
    };
    for (const auto& n : names)
        EXPECT_EQ(IsBatchTypeSideFileName(n.Name), n.Accepted) << n.Name;
}

TEST_F(BatchTypesFileTest, SaveAndLoad_SideFilesCopiedAndRenumberedIntoAFreshStation) {
    CBatchTypeCollection& a = m_a->Types;
    CBatchType* invoices = a.Add(NewType("Invoices", 0), false);
    CBatchType* mail = a.Add(NewType("Mail", 1), false);
    a.Add(NewType("Plain"), false);
    // The spaces at both ends show that neither writing nor reading trims a password.
    invoices->ExportOptions.FTPOptions.Password = u" ftp pw ";
    // The first type gets all three kinds of side file and the second only a preview, which makes
    // the four files counted below.
    for (int which = 0; which < BatchTypeSideFileCount; ++which)
        WriteSideFile(*m_a, 0, which);
    WriteSideFile(*m_a, 1, 2);
    a.SetPassword(u"station pw");
    a.AddPublicationRecord(u"/share/Exported.xml");

    // The station's own file: no side files are copied anywhere.
    a.Save(u"", nullptr, u"");
    CUnicodeString own = m_root.File(u"a/BatchTypes.xml");
    ASSERT_TRUE(FileSystem::AccessFile(own));
    struct stat info {};
    ASSERT_EQ(::stat(own.ToUtf8().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the file holds protected passwords";
    EXPECT_EQ(Read(own).find("station pw"), std::string::npos);
    EXPECT_EQ(Read(own).find("ftp pw"), std::string::npos);

    // Another file: its profiles folder is made and gets the side files
    // under the same ids.
    CUnicodeString exported = m_root.File(u"share/Exported.xml");
    // The password given here goes into the exported file in place of the list's own, as the load
    // below shows. A null selection writes all types but the default one.
    a.Save(exported, nullptr, u"export pw");
    CUnicodeString exportedProfiles = m_root.File(u"share/Exported.spr");
    EXPECT_EQ(Read(exportedProfiles + u"/0.prf"), "0.prf");
    EXPECT_EQ(Read(exportedProfiles + u"/0.ntp"), "0.ntp");
    EXPECT_EQ(Read(exportedProfiles + u"/0.prv"), "0.prv");
    EXPECT_EQ(Read(exportedProfiles + u"/1.prv"), "1.prv");
    // Side files that do not exist are passed over: type 1 has only its preview, so there are 3 +
    // 1 files.
    EXPECT_EQ(FileSystem::GetFilesInDir(exportedProfiles).size(), 4u);

    // A second, fresh station whose ids 0 and 1 are taken loads it.
    m_b->Activate();
    // With 0 and 1 taken, the next free ids are 2 and 3. On an empty station the new numbers would
    // equal the old ones and the renumbering would not show.
    m_b->UsedIds = {0, 1};
    CBatchTypeCollection loaded;
    // The new ids come from station B because it is the installed one, although this collection is
    // not the station's own.
    loaded.Load(exported);
    ASSERT_EQ(loaded.GetCount(), 3);
    EXPECT_EQ(loaded.GetPassword(), u"export pw");
    EXPECT_EQ(loaded.GetPublicationRecords(), a.GetPublicationRecords());
    // The file holds no default type, so the first loaded type is element 0.
    CBatchType* loadedInvoices = loaded.GetAt(0);
    EXPECT_EQ(loadedInvoices->Name, u"Invoices");
    // The UID goes with the type from station to station, while the side-file id is valid only
    // within one station.
    EXPECT_EQ(loadedInvoices->UID, invoices->UID);
    EXPECT_EQ(loadedInvoices->ExportOptions.FTPOptions.Password, u" ftp pw ");
    EXPECT_EQ(loadedInvoices->ScanSourceOptions.ScanID, 2);
    EXPECT_EQ(loaded.GetAt(1)->ScanSourceOptions.ScanID, 3);
    EXPECT_EQ(loaded.GetAt(1)->UID, mail->UID);
    // A type without side files takes no id, so only two are allocated for three types.
    EXPECT_EQ(loaded.GetAt(2)->ScanSourceOptions.ScanID, -1);
    EXPECT_EQ(m_b->UsedIds, (std::set<int32_t>{0, 1, 2, 3}));
    CUnicodeString bProfiles = m_b->ProfilesFolder();
    EXPECT_EQ(Read(bProfiles + u"/2.prf"), "0.prf");
    EXPECT_EQ(Read(bProfiles + u"/2.ntp"), "0.ntp");
    EXPECT_EQ(Read(bProfiles + u"/2.prv"), "0.prv");
    EXPECT_EQ(Read(bProfiles + u"/3.prv"), "1.prv");
    EXPECT_EQ(FileSystem::GetFilesInDir(bProfiles).size(), 4u);
    EXPECT_EQ(FileSystem::GetFilesInDir(exportedProfiles).size(), 4u) << "the source stays";

    // Station B takes the list over, saves and reads back its own file:
    // the ids stay, nothing more is allocated.
    m_b->Types.InsertDefaultBatchType(std::make_unique<CBatchType>());
    // The loaded types move one place up behind B's default type, which is why element 0 of the
    // reread list is compared with element 1 of the station's.
    m_b->Types.ReplaceWith(loaded);
    // No password is passed, so the one taken over with the list is written, and "export pw" is
    // read back below.
    m_b->Types.Save(u"", nullptr, u"");
    CBatchTypeCollection reread;
    reread.Load(u"");
    ASSERT_EQ(reread.GetCount(), 3);
    EXPECT_EQ(reread.GetAt(0)->ScanSourceOptions.ScanID, 2);
    EXPECT_EQ(reread.GetAt(1)->ScanSourceOptions.ScanID, 3);
    EXPECT_EQ(*reread.GetAt(0), *m_b->Types.GetAt(1));
    EXPECT_EQ(reread.GetPassword(), u"export pw");
    // Ids 0 and 1 from the start plus 2 and 3 from the first load; loading the own file adds none.
    EXPECT_EQ(m_b->UsedIds.size(), 4u);
    EXPECT_EQ(FileSystem::GetFilesInDir(bProfiles).size(), 4u);
}

TEST_F(BatchTypesFileTest, Save_OnlyDefault_SelectionAndWriteProtection) {
    CBatchTypeCollection& a = m_a->Types;
    a.Save(u"", nullptr, u"");
    std::string xml = Read(m_root.File(u"a/BatchTypes.xml"));
    // The default type is not stored, so a list that holds nothing else writes no type at all.
    EXPECT_EQ(xml.find("<Type"), std::string::npos);
    EXPECT_EQ(xml.find("PublicationRecords"), std::string::npos);
    Xml::CDocument document = CreateXmlDocument();
    ASSERT_TRUE(LoadXmlDocument(document, m_root.File(u"a/BatchTypes.xml")));
    // Looks at the raw element instead of going through Load. It has to be there even without a
    // password, because a file with a missing or empty "Tag" is refused on loading.
    Xml::CElement tag = FindChildElement(GetOrCreateRootElement(document, true, u""), u"Tag");
    EXPECT_EQ(ReadElementText(tag), ScramblePassword(NotProtectedPassword, true))
        << "the marker is written too";

    a.Add(NewType("One"), false);
    CBatchType* two = a.Add(NewType("Two"), false);
    a.Add(NewType("Three"), false);
    VObj::CArray<const CBatchType*> selection;
    // The selection holds a pointer to the element in the list, not a copy.
    selection.Add(two);
    CUnicodeString selected = m_root.File(u"share/Selected.xml");
    a.Save(selected, &selection, u"");
    m_b->Activate();
    CBatchTypeCollection loaded;
    loaded.Load(selected);
    ASSERT_EQ(loaded.GetCount(), 1);
    EXPECT_EQ(loaded.GetAt(0)->Name, u"Two");
    // The marker written in place of a password reads back as not protected.
    EXPECT_FALSE(loaded.IsPasswordProtected());
    EXPECT_TRUE(FileSystem::AccessDir(m_root.File(u"share/Selected.spr")))
        << "made even without side files";

    m_a->Activate();
    m_a->WriteProtected = true;
    // The save returns without an exception and writes nothing, although the target is not the
    // station's own file.
    a.Save(m_root.File(u"share/Protected.xml"), nullptr, u"");
    EXPECT_FALSE(FileSystem::Exists(m_root.File(u"share/Protected.xml")));
}

// The batch-types file may lie outside the data folder (the "BatchTypes"
// switch): a save clears what killed saves left beside it and in its
// profiles folder, and a failing save leaves nothing either.
TEST_F(BatchTypesFileTest, Save_LeavesNoTemporaryFileBehind) {
    // The temporary names carry the process id of their writer. A child that has already ended
    // stands for a killed save, and the parent process for one still at work, whose file must
    // stay.
    const pid_t ended = TestSupport::StartChildProcess([] {});
    ASSERT_EQ(TestSupport::WaitForChildProcess(ended), 0);
    const std::string left = ".pl-tmp-" + std::to_string(ended) + "-Ab12Cd";
    const std::string live = ".pl-tmp-" + std::to_string(::getppid()) + "-Ab12Cd";
    // Made before the save, so that a leftover file can lie in the profiles folder too.
    FileSystem::MakeDir(m_root.File(u"share/Types.spr"), 0700);
    for (const std::string& name : {"share/" + left, "share/Types.spr/" + left, "share/" + live})
        m_root.Write(CUnicodeString::FromUtf8(name), "x");
    m_a->Types.Save(m_root.File(u"share/Types.xml"), nullptr, u"");
    std::set<std::string> temporaries;
    for (const char* folder : {"share", "share/Types.spr"})
        for (const CUnicodeString& name : FileSystem::GetFilesInDir(m_root.File(folder), u".*"))
            temporaries.insert(folder + ("/" + name.ToUtf8()));
    EXPECT_EQ(temporaries, std::set<std::string>{"share/" + live});

    // A folder in the place of the target file makes the save fail.
    FileSystem::MakeDir(m_root.File(u"share/Blocked.xml"), 0700);
    EXPECT_THROW(m_a->Types.Save(m_root.File(u"share/Blocked.xml"), nullptr, u""),
                 VObj::CException);
    // The pattern takes only names that begin with a dot, so "Types.xml" is not counted. The one
    // file left is that of the running process.
    EXPECT_EQ(FileSystem::GetFilesInDir(m_root.File(u"share"), u".*").size(), 1u);
}

TEST_F(BatchTypesFileTest, Load_ForeignFile_MendsRenewsAndWarnsOnce) {
    m_b->Activate();
    // With id 0 taken, the first type that has side files gets id 1.
    m_b->UsedIds = {0};
    TestSupport::CWarningRecorder warnings;
    CBatchTypeCollection loaded;
    loaded.Load(TestData("Foreign.xml"));

    ASSERT_EQ(loaded.GetCount(), 3) << "the type without a name is dropped";
    CBatchType* invoices = loaded.GetAt(0);
    EXPECT_EQ(invoices->UID, u"11111111-2222-4333-8444-555555555555");
    EXPECT_EQ(invoices->ScanSourceOptions.SourceType, sstTwain);
    EXPECT_EQ(invoices->ScanSourceOptions.ScanUIType, suiNative);
    EXPECT_EQ(invoices->ExportType, etFTP);
    // The file asks for a new document every 0 pages, which is raised to 1; the warning checked
    // below still names the old value.
    EXPECT_EQ(invoices->SeparationOptions.PagesInDocCount, 1);
    EXPECT_EQ(invoices->ExportOptions.FTPOptions.ImageSavingOptions.Color, icGray);
    EXPECT_EQ(invoices->ScanSourceOptions.ScanID, 1);
    EXPECT_EQ(Read(m_b->ProfilesFolder() + u"/1.prf"), "profile five");
    EXPECT_EQ(Read(m_b->ProfilesFolder() + u"/1.prv"), "preview five");
    // The source has no such file for this type, so none is made; the profile and the preview are
    // copied independently of it.
    EXPECT_FALSE(FileSystem::Exists(m_b->ProfilesFolder() + u"/1.ntp"));

    CBatchType* copy = loaded.GetAt(1);
    EXPECT_EQ(copy->Name, u"Copy");
    EXPECT_NE(copy->UID, invoices->UID) << "a repeated UID is renewed";
    EXPECT_EQ(copy->ScanSourceOptions.ScanID, -1) << "an id out of range is dropped";
    EXPECT_EQ(loaded.GetAt(2)->UID.Length(), 36) << "a missing UID is made";
    // If two types still shared a UID, the lookup would return the same element for both and fail
    // for one of them.
    for (int i = 0; i < loaded.GetCount(); ++i)
        EXPECT_EQ(loaded.FindByUID(loaded.GetAt(i)->UID), loaded.GetAt(i));

    EXPECT_EQ(loaded.GetPassword(), u"abc");
    ASSERT_EQ(loaded.GetPublicationRecords().Size(), 1);
    EXPECT_EQ(loaded.GetPublicationRecords()[0].Station, u"desk-7");

    // The notes on all types are gathered into a single warning that names the file, instead of
    // one warning for each mended value.
    ASSERT_EQ(warnings.Warnings.size(), 1u);
    const std::string& warning = warnings.Warnings[0];
    EXPECT_NE(warning.find("Foreign.xml"), std::string::npos) << warning;
    for (const char* part : {"\"Invoices\": a new document every 0 pages",
                             "\"Invoices\": the FTP export cannot save Jpg", "\"Copy\": the side",
                             "\"Copy\": the identifier"})
        EXPECT_NE(warning.find(part), std::string::npos) << part << "\n" << warning;
}

TEST_F(BatchTypesFileTest, Load_Refusals) {
    m_b->Activate();
    auto write = [&](const char* name, const std::string& content) {
        return m_root.Write(CUnicodeString(u"share/") + CUnicodeString(name), content);
    };
    // A type without faults, placed before the faulty part, so that a count of 0 shows that types
    // already read are dropped again.
    const std::string sound = "<Type><Name>Sound</Name></Type>";
    // A fault in the shape of the file gives the archive error: no tag or an empty one, another
    // root, broken XML or a DOCTYPE. A well-formed file with a value that cannot be converted
    // gives an error of its own.
    struct {
        const char* Name;
        std::string Content;
        const char* Error;
    } cases[] = {
        {"NoTag.xml", "<BatchTypes>" + sound + "</BatchTypes>", "ERR_BAD_ARCHIVE"},
        {"EmptyTag.xml", "<BatchTypes>" + sound + "<Tag/></BatchTypes>", "ERR_BAD_ARCHIVE"},
        {"Root.xml", "<Types>" + sound + "<Tag>x</Tag></Types>", "ERR_BAD_ARCHIVE"},
        {"Broken.xml", "<BatchTypes><Type>", "ERR_BAD_ARCHIVE"},
        {"Doctype.xml",
         "<!DOCTYPE BatchTypes [<!ENTITY e \"x\">]><BatchTypes><Tag>&e;</Tag>"
         "</BatchTypes>",
         "ERR_BAD_ARCHIVE"},
        {"Value.xml",
         "<BatchTypes>" + sound +
             "<Type ExportType=\"Mail\"><Name>Bad</Name></Type><Tag>x</Tag>"
             "</BatchTypes>",
         "ERR_XML_UNCONVERTABLE_VALUE"},
    };
    for (const auto& c : cases) {
        CUnicodeString path = write(c.Name, c.Content);
        // A new list for each case, since Load refuses one that already has elements.
        CBatchTypeCollection loaded;
        EXPECT_EQ(RecordXml::CheckErrorOf([&] { loaded.Load(path); }), c.Error) << c.Name;
        EXPECT_EQ(loaded.GetCount(), 0) << c.Name;
    }

    CBatchTypeCollection missing;
    missing.Load(m_root.File(u"share/Missing.xml"));
    EXPECT_EQ(missing.GetCount(), 0) << "a file that does not exist loads as an empty list";
    // The empty path leads to station B's own file, which has not been written either.
    missing.Load(u"");
    EXPECT_EQ(missing.GetCount(), 0);

    CBatchTypeCollection filled;
    filled.Add(NewType("X"), false);
    // Refused although the file does not exist: a missing file is no excuse for passing a list
    // that is not empty.
    EXPECT_THROW(filled.Load(m_root.File(u"share/Missing.xml")), VObj::CInternalError);
}

TEST_F(BatchTypesFileTest, Load_FailureInAForeignFile_ReleasesWhatItTook) {
    m_b->Activate();
    // The first type is sound and has a side file under id 5; the second fails at its page width.
    // So the load breaks off after an id was taken and a file copied.
    CUnicodeString path =
        m_root.Write(u"share/Half.xml", "<BatchTypes><Type ScanID=\"5\"><Name>First</Name></Type>"
                                        "<Type><Name>Second</Name><PageSizeCheckingOptions>"
                                        "<MaxWidth>wide</MaxWidth></PageSizeCheckingOptions></Type>"
                                        "<Tag>pw</Tag></BatchTypes>");
    m_root.Write(u"share/Half.spr/5.prf", "five");
    CBatchTypeCollection loaded;
    EXPECT_EQ(RecordXml::CheckErrorOf([&] { loaded.Load(path); }), "ERR_XML_UNCONVERTABLE_VALUE");
    EXPECT_EQ(loaded.GetCount(), 0);
    EXPECT_FALSE(loaded.IsPasswordProtected());
    // The first type had received id 0, the lowest free one on station B. It is given back through
    // the context, whose release also deletes the copied side files, while the source folder stays
    // untouched.
    EXPECT_TRUE(m_b->UsedIds.empty());
    EXPECT_EQ(m_b->ReleasedIds, std::vector<int32_t>{0});
    EXPECT_FALSE(FileSystem::Exists(m_b->ProfilesFolder() + u"/0.prf"));
    EXPECT_TRUE(FileSystem::Exists(m_root.File(u"share/Half.spr/5.prf")));

    // The station's own file keeps what it read before the failure.
    FileSystem::Copy(path, m_root.File(u"b/BatchTypes.xml"));
    // The same content as the station's own file ends differently: the error is the same, but the
    // first type stays in the list.
    CBatchTypeCollection own;
    EXPECT_EQ(RecordXml::CheckErrorOf([&] { own.Load(u""); }), "ERR_XML_UNCONVERTABLE_VALUE");
    ASSERT_EQ(own.GetCount(), 1);
    EXPECT_EQ(own.GetAt(0)->ScanSourceOptions.ScanID, 5) << "own ids are not renumbered";
    // The file gives this type no UID, so it must have received one before the failure; an empty
    // one would make the lookup throw, as this list has no default type.
    EXPECT_EQ(own.FindByUID(own.GetAt(0)->UID), own.GetAt(0));
}

// With neither a path argument nor a station path there is no file to work on. Loading then fails
// with an error of its own, unlike a path to a missing file, which gives an empty list. Saving
// refuses in the same way.
TEST(BatchTypesFileNoPathTest, EmptyPaths_Refused) {
    class CNoFile : public CFakeBatchTypeContext {
    public:
        // The base constructor installs this object as the context, so the calls below ask the
        // override for the path and get an empty one.
        CNoFile() : CFakeBatchTypeContext(u"") {}
        CUnicodeString GetBatchTypesFilePath() override { return {}; }
    } station;
    CBatchTypeCollection types;
    EXPECT_EQ(RecordXml::CheckErrorOf([&] { types.Load(u""); }), "ERR_PL_BATCH_TYPES_PATH_EMPTY");
    EXPECT_EQ(RecordXml::CheckErrorOf([&] { types.Save(u"", nullptr, u""); }),
              "ERR_PL_BATCH_TYPES_PATH_EMPTY");
}
