/*
 * Tests the record that holds the settings of four export destinations: folder, FTP and two kinds
 * of server. The defaults are compared with literal XML, while a record with every value changed
 * is written by the code and read back, so writer and reader must agree. Other cases cover partial
 * input, refused values, the protected FTP password and the mending of image settings that cannot
 * be saved.
 */
#include "workspace/ExportOptions.h"

#include "foundation/PasswordScrambling.h"
#include "workspace/RecordXmlTestSupport.h"

#include <gtest/gtest.h>

using RecordXml::Both;
using RecordXml::ReadsAs;
using RecordXml::Refused;
using VObj::CUnicodeString;

namespace {

// Shared by the folder and FTP parts of the expected XML, since both start with the same image
// settings.
const char* DefaultSaving = R"(<ImageSavingOptions Format="Tif" Color="BlackWhite" )"
                            R"(Quality="Best" DocumentSavingType="AsMultipageFile"/>)";

// Sets just name and value and leaves the rest of the parameter at its defaults, which the short
// form in the file relies on.
CRegistrationParam NameValue(const char* name, const char* value) {
    CRegistrationParam param;
    param.Name = name;
    param.Value = value;
    return param;
}

// Every value away from its default.
void SetEveryValue(CExportOptions& o) {
    o.FolderOptions.ImageSavingOptions = {ifPng, icColor, iqBest, dsAsFolder};
    o.FolderOptions.Path = u"/srv/export";
    o.FolderOptions.RegistrationParams.Add(NameValue("Customer", "4711"));
    o.FolderOptions.BatchTypeName = u"Invoices";
    o.FolderOptions.ShowBeforeExport = false;
    o.FTPOptions.ImageSavingOptions = {ifJpg, icGray, iqLow, dsAsMultipageFile};
    o.FTPOptions.URL = u"ftp://host/in";
    o.FTPOptions.LoginType = ltAuthorized;
    o.FTPOptions.Login = u"scan";
    // The semicolon and the outer blanks would be lost by code that splits or trims the password.
    o.FTPOptions.Password = u" se;cret ";
    o.FTPOptions.RegistrationParams.Add(NameValue("Dept", "Legal"));
    o.FTPOptions.BatchTypeName = u"Mail";
    o.FTPOptions.ShowBeforeExport = false;
    o.HLOptions.LocalProjectPath = u"http://srv/g/Proj;u;p";
    // A negative number shows that the id is read as a signed value.
    o.HLOptions.BatchTypeID = -7;
    o.HLOptions.SpecifyRegistrationParameters = true;
    o.HLOptions.RegistrationParameters.Add(NameValue("Box", "12"));
    o.HLOptions.BatchName = u"B";
    o.HLOptions.BatchDescription = u"D";
    o.HLOptions.ShowBeforeExport = false;
    o.GWOptions.ServerLocation = u"gw-host";
    o.GWOptions.Workflow = u"Flow";
    o.GWOptions.ShowBeforeExport = false;
}

} // namespace

TEST(ExportOptionsTest, Serialize_RoundTrip) {
    using Options = CExportOptions;
    auto serialize = [](Options& o, Xml::CElement e, bool loading) { o.Serialize(e, loading); };
    // No element for registration parameters appears here, because an empty list is not written.
    std::string defaults =
        std::string(R"(<R><ExportOptions><ToFolder ShowBeforeExport="1"><Path/>)") + DefaultSaving +
        R"(<BatchTypeName/></ToFolder><ToFTP ShowBeforeExport="1" LoginType="Anonymous">)"
        R"(<URL/><Login/><Password/>)" +
        DefaultSaving +
        R"(<BatchTypeName/></ToFTP><ToHollinder ShowBeforeExport="1"><LocalProjectPath/>)"
        R"(<BatchTypeID>0</BatchTypeID><BatchName/><BatchDescription/>)"
        R"(<SpecifyRegistrationParameters>0</SpecifyRegistrationParameters></ToHollinder>)"
        R"(<ToGlyphwork ShowBeforeExport="1"><ServerLocation/><Workflow/></ToGlyphwork>)"
        R"(</ExportOptions></R>)";
    // The expected text comes from the writer itself, so this case alone would not notice a value
    // that is written in the wrong form. The searches after the table check part of the text for
    // that reason.
    CExportOptions every;
    SetEveryValue(every);
    std::string everyXml = RecordXml::WriteXml([&](Xml::CElement e) { every.Serialize(e, false); });
    // An absent element leaves its values as they were, so a file may name one destination and
    // keep the defaults of the other three. A present but unusable value, such as an unknown login
    // type, is refused instead of being replaced by a default.
    RecordXml::RunCases<Options>(
        {
            {"defaults: four destinations shown first, TIFF black-and-white Best", Both, nullptr,
             defaults},
            {"every value read back", ReadsAs, SetEveryValue, everyXml},
            {"no element: nothing read", ReadsAs, nullptr, "<R/>"},
            {"absent destinations leave their records", ReadsAs,
             [](Options& o) { o.GWOptions.Workflow = u"W"; },
             "<R><ExportOptions><ToGlyphwork><Workflow>W</Workflow></ToGlyphwork>"
             "</ExportOptions></R>"},
            {"login type in other letter case", ReadsAs,
             [](Options& o) { o.FTPOptions.LoginType = ltAuthorized; },
             R"(<R><ExportOptions><ToFTP LoginType="AUTHORIZED"/></ExportOptions></R>)"},
            {"an unknown login type", Refused, nullptr,
             R"(<R><ExportOptions><ToFTP LoginType="Kerberos"/></ExportOptions></R>)"},
            {"a server batch-type id that is no number", Refused, nullptr,
             "<R><ExportOptions><ToHollinder><BatchTypeID>x</BatchTypeID></ToHollinder>"
             "</ExportOptions></R>"},
        },
        serialize);

    EXPECT_NE(everyXml.find("<Value>4711</Value>"), std::string::npos);
    // The type attribute must stay out of the file even though the parameters have one elsewhere.
    EXPECT_EQ(everyXml.find("Type=\"Text\""), std::string::npos)
        << "destinations keep their parameters in the short form";
}

TEST(ExportOptionsTest, FtpPassword_FileHoldsOnlyTheProtectedForm) {
    CFTPExportOptions options;
    options.Password = u"  pass word  ";
    std::string xml = RecordXml::WriteXml([&](Xml::CElement e) { options.Serialize(e, false); });
    // The search is for lower-case "pass", so the element name "Password" does not match and a hit
    // would mean readable text in the file.
    EXPECT_EQ(xml.find("pass"), std::string::npos) << xml;
    Xml::CDocument document = CreateXmlDocument();
    ASSERT_TRUE(document.LoadMemory(xml));
    Xml::CElement ftp = FindChildElement(GetOrCreateRootElement(document, true, u"R"), u"ToFTP");
    // Scrambling the same text twice gives the same result, which makes this direct comparison
    // possible.
    EXPECT_EQ(ReadElementText(FindChildElement(ftp, u"Password")),
              ScramblePassword(u"  pass word  ", true));

    // A fresh object, so the password can come from the XML alone.
    CFTPExportOptions read;
    RecordXml::ReadXml(xml, [&](Xml::CElement e) { read.Serialize(e, true); });
    EXPECT_EQ(read.Password, u"  pass word  ") << "never trimmed";
}

TEST(ExportOptionsTest, MendUnusableValues_FolderAndFtpImages) {
    CExportOptions options;
    // The color is still the default black-and-white, which J2k cannot hold, so mending moves it
    // to gray and keeps the format.
    options.FolderOptions.ImageSavingOptions.Format = ifJ2k;
    // The default TIFF in black-and-white accepts Best alone, so High is raised to Best.
    options.FTPOptions.ImageSavingOptions.Quality = iqHigh;
    VObj::CArray<CUnicodeString> notes;
    options.MendUnusableValues(notes);
    EXPECT_EQ(options.FolderOptions.ImageSavingOptions.Color, icGray);
    EXPECT_EQ(options.FTPOptions.ImageSavingOptions.Quality, iqBest);
    // One note for each mended destination.
    EXPECT_EQ(notes.Size(), 2);
}
