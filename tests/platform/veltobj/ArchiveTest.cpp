/*
 * Checks that an archive loads back what it stored through a memory file, and that damaged input
 * is refused. A storing archive fills the file, the file is rewound, and a loading archive must
 * read the same types in the same order. Bytes that cannot form a value raise CCheckException
 * instead of giving a wrong one.
 */
#include "platform/veltobj/Archive.h"

#include "platform/veltobj/Exception.h"

#include <gtest/gtest.h>

TEST(Archive, RoundTrip_NumbersStringsAndBools) {
    VObj::CMemoryFile file;
    {
        VObj::CArchive out(file, VObj::CArchive::Store, 8);
        int32_t version = 3;
        out.SerializeVersion(version);
        out << int32_t(-2) << uint64_t(0x0102030405060708ULL) << true
            << VObj::CUnicodeString("Grüße, long enough to pass the buffer");
        out.Close();
    }
    // The version fills bytes 0 to 3, so the -2 after it starts at offset 4 and is stored as
    // 0xFFFFFFFE.
    EXPECT_EQ(file.GetData().substr(4, 4), std::string("\xfe\xff\xff\xff", 4)); // little-endian
    file.SeekToBegin();
    VObj::CArchive in(file, VObj::CArchive::Load, 8);
    int32_t version = 0, i = 0;
    uint64_t u = 0;
    bool b = false;
    VObj::CUnicodeString s;
    in.SerializeVersion(version);
    in >> i >> u >> b >> s;
    EXPECT_EQ(version, 3);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(u, 0x0102030405060708ULL);
    EXPECT_TRUE(b);
    EXPECT_EQ(s.ToUtf8(), "Grüße, long enough to pass the buffer");
    EXPECT_TRUE(in.IsEof());
    // At the end of the data ReadUnicodeString reports false, so a caller can loop on it without
    // catching.
    EXPECT_FALSE(in.ReadUnicodeString(s));
}

TEST(Archive, DamagedData_RaisesBadArchive) {
    struct Case {
        std::string Bytes;
        const char* What;
    } cases[] = {
        {std::string("\x02", 1), "bool byte other than 0 or 1"},
        {std::string("\x01\x00", 2), "truncated integer"},
    };
    for (const Case& c : cases) {
        VObj::CMemoryFile file(c.Bytes);
        VObj::CArchive in(file, VObj::CArchive::Load);
        bool b;
        int32_t n;
        // The size picks the type to read: the single byte 2 is a complete but invalid bool, while
        // two bytes are too few for an int32_t, which needs four.
        if (c.Bytes.size() == 1)
            EXPECT_THROW(in >> b, VObj::CCheckException) << c.What;
        else
            EXPECT_THROW(in >> n, VObj::CCheckException) << c.What;
    }
    // A string count far beyond the data is refused before allocating.
    VObj::CMemoryFile huge(std::string("\xff\xff\xff\x7f"
                                       "ab",
                                       6));
    // Read as little-endian, the count is 0x7FFFFFFF, though only two bytes follow it. The literal
    // is split before "ab" because those letters would otherwise extend the last hex escape.
    VObj::CArchive in(huge, VObj::CArchive::Load);
    VObj::CUnicodeString s;
    EXPECT_THROW(in >> s, VObj::CCheckException);
}

TEST(Archive, SerializeVersion_RefusesZeroNegativeAndNewer) {
    for (int32_t stored : {0, -1, 5}) {
        VObj::CMemoryFile file;
        {
            VObj::CArchive out(file, VObj::CArchive::Store);
            // Written as a plain integer, so the bad version reaches the file without passing
            // through SerializeVersion.
            out << stored;
        }
        file.SeekToBegin();
        VObj::CArchive in(file, VObj::CArchive::Load);
        int32_t v = 0;
        // The highest version accepted here is 4, which makes 5 too new.
        EXPECT_THROW(in.SerializeVersion(v, 4), VObj::CCheckException) << stored;
    }
}
