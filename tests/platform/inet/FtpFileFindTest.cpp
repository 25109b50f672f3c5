/*
 * Checks the search for file names on an FTP server, first the pattern matching alone and then
 * whole searches over a live connection. A search runs from FindFirst through FindNext until one
 * returns false, and it has to be closed before the next one can start.
 */
#include "platform/inet/FtpFileFind.h"

#include "platform/veltobj/Exception.h"
#include "support/FtpServerFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace Internet;
using VObj::CUnicodeString;

namespace {

// "*.*" also matches a name without a dot, letter case counts, and "*" may stand for nothing at
// all. In "a*b*c" against "aXbYc" the stars take X and Y; "aXbY" fails because no c is left for
// the end.
TEST(FtpFileFindMatchTest, PatternsMatchLikeTheServersDo) {
    const struct {
        const char16_t* Pattern;
        const char16_t* Name;
        bool Matches;
    } cases[] = {
        {u"*.*", u"batch", true},    {u"*.*", u"a.tif", true},   {u"*.tif", u"a.tif", true},
        {u"*.tif", u"a.TIF", false}, {u"batch", u"batch", true}, {u"batch", u"batch1", false},
        {u"b?tch", u"batch", true},  {u"*", u"", true},          {u"a*b*c", u"aXbYc", true},
        {u"a*b*c", u"aXbY", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFtpFileFind::Matches(c.Pattern, c.Name), c.Matches)
            << CUnicodeString(c.Pattern).ToUtf8() << " ~ " << CUnicodeString(c.Name).ToUtf8();
}

TEST(FtpFileFindTest, FindsTheMatchingNamesOfTheCurrentFolder) {
    TestSupport::CTempFolder root;
    root.Write(u"batch/a.tif", "a");
    root.Write(u"batch/b.tif", "b");
    root.Write(u"batch/sub/c.tif", "c");
    root.Write(u"batch/notes.txt", "n");
    TestSupport::CFtpServerFixture server;
    if (!server.Start(root.PathUtf8()))
        GTEST_SKIP() << server.GetError();
    CFtpConnection connection;
    connection.Open(u"127.0.0.1", server.Port(), u"batch", u"user", u"secret",
                    CFtpConnection::flagPassive);

    CFtpFileFind find;
    std::vector<CUnicodeString> found;
    // Only the current folder is searched: c.tif in sub fits the pattern but must not turn up.
    for (bool more = find.FindFirst(connection, u"*.tif"); more; more = find.FindNext())
        found.push_back(find.GetFileName());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<CUnicodeString>{u"a.tif", u"b.tif"}));
    // The search has run out of names but still counts as open until Close.
    EXPECT_THROW(find.FindFirst(connection, u"*"), VObj::CInternalError);
    find.Close();
    // Folders are found by name just as files are.
    EXPECT_TRUE(find.FindFirst(connection, u"sub"));
    EXPECT_EQ(find.GetFileName(), u"sub");
    EXPECT_FALSE(find.FindNext());
    find.Close();
    EXPECT_FALSE(find.FindFirst(connection, u"missing"));
    find.Close();
    EXPECT_THROW(find.FindNext(), VObj::CInternalError);
}

} // namespace
