/*
 * Packs files into blobs and unpacks them again, checking the form in between: the plain bytes, or
 * a block that starts with ZLIB when compression was asked for and paid off. The blob tests steer
 * the code through the process-wide ServerSettings, which the fixture resets before and after each
 * test. The two ZlibFileTest tests need no settings and drive Zlib::CZlibFile directly over a
 * memory file.
 */
#include "server/ServerFileBlob.h"
#include "server/ServerSettings.h"
#include "server/ZlibFile.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/server.h"

#include <cstring>

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <random>

namespace {

// The same size and seed give the same bytes, so a failure can be repeated. Such bytes hardly
// compress, which makes 100 of them a case where compression does not pay off.
std::string Varied(size_t size, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

CServerFileBlob Pack(const std::string& content, bool compress) {
    VObj::CMemoryFile file(content);
    CServerFileBlob blob;
    PackSoapFile(blob, &file, compress);
    return blob;
}

std::string Unpack(const CServerFileBlob& blob) {
    VObj::CMemoryFile file;
    UnpackSoapFile(blob, &file);
    return file.GetData();
}

bool IsCompressed(const CServerFileBlob& blob) {
    return blob.Data.compare(0, 4, "ZLIB") == 0;
}

class CServerFileBlobTest : public TestSupport::CIsolatedEnvironment {
protected:
    void SetUp() override {
        CIsolatedEnvironment::SetUp();
        ServerSettings::ResetToDefaults();
    }
    void TearDown() override {
        ServerSettings::ResetToDefaults();
        CIsolatedEnvironment::TearDown();
    }
};

} // namespace

TEST_F(CServerFileBlobTest, Pack_CompressionOnlyWhenItPaysOff) {
    struct {
        const char* Name;
        std::string Content;
        bool Compress;
        bool Compressed;
    } cases[] = {
        {"empty file", "", true, false},
        {"100 varied bytes", Varied(100), true, false},
        {"1000 zero bytes", std::string(1000, '\0'), true, true},
        {"page images are never compressed", std::string(1000, '\0'), false, false},
        {"the exact 4 bytes ZLIB", "ZLIB", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CServerFileBlob blob = Pack(c.Content, c.Compress);
        // The size check settles the row whose content is ZLIB itself: sent as it is, the blob is
        // exactly those 4 bytes and counts as uncompressed although IsCompressed says yes.
        EXPECT_EQ(IsCompressed(blob) && blob.Data.size() > 4, c.Compressed);
        EXPECT_EQ(Unpack(blob), c.Content);
    }
}

TEST_F(CServerFileBlobTest, Pack_ShareAtTheNorm_SentUncompressed) {
    std::string content = std::string(600, 'a') + Varied(400);
    ServerSettings::SetCompressBlobsNorm(100);
    CServerFileBlob packed = Pack(content, true);
    ASSERT_TRUE(IsCompressed(packed));
    // Whole percent, rounded down: 450 packed bytes of 1000 would give 45, and then a norm of 45
    // refuses compression while 46 allows it.
    int32_t share = static_cast<int32_t>(packed.Data.size() * 100 / content.size());
    ServerSettings::SetCompressBlobsNorm(share);
    EXPECT_FALSE(IsCompressed(Pack(content, true))); // strictly below
    ServerSettings::SetCompressBlobsNorm(share + 1);
    EXPECT_TRUE(IsCompressed(Pack(content, true)));
    // No share lies below 0, so this norm turns compression off even for content that shrinks to
    // almost nothing.
    ServerSettings::SetCompressBlobsNorm(0);
    EXPECT_FALSE(IsCompressed(Pack(std::string(1000, '\0'), true)));
}

TEST_F(CServerFileBlobTest, Pack_SizeLimit_RefusedFromTheLimitOn) {
    // The default limit is 15 * 1024 * 1024 = 15728640 bytes: one byte less still passes, the
    // limit itself does not.
    EXPECT_NO_THROW(Pack(std::string(15728639, 'x'), false));
    try {
        Pack(std::string(15728640, 'x'), false);
        FAIL() << "no error";
    } catch (const VObj::CCheckException& error) {
        EXPECT_EQ(error.GetErrorId(), ERR_PL_SOAP_FILE_SIZE_IS_TOO_LARGE);
        EXPECT_EQ(error.GetParam(1), VObj::CUnicodeString(u"15"));
        EXPECT_EQ(error.GetParam(2), VObj::CUnicodeString(u"15"));
    }
    // The limit applies after compression.
    EXPECT_NO_THROW(Pack(std::string(20000000, '\0'), true));
}

TEST_F(CServerFileBlobTest, Pack_FilePositionKept) {
    VObj::CMemoryFile file(std::string("abcdef"));
    file.Seek(3, SEEK_SET);
    CServerFileBlob blob;
    PackSoapFile(blob, &file, false);
    EXPECT_EQ(blob.Data, "abcdef");
    EXPECT_EQ(file.GetPosition(), 3);
    // The blob still holds abcdef here, so this also shows that packing a null file clears the
    // earlier data.
    PackSoapFile(blob, nullptr, true);
    EXPECT_TRUE(blob.IsEmpty());
}

TEST_F(CServerFileBlobTest, Unpack_DamagedOrHugeBlocks_Refused) {
    std::string zeros(100000, '\0');
    CServerFileBlob good = Pack(zeros, true);
    ASSERT_TRUE(IsCompressed(good));

    CServerFileBlob corrupt = good;
    // Flips bits behind the four-byte tag, so the block is still taken for a compressed one and
    // fails while it is expanded.
    corrupt.Data[8] ^= 0x55;
    CServerFileBlob truncated{good.Data.substr(0, good.Data.size() / 2)};
    for (const CServerFileBlob* blob : {&corrupt, &truncated}) {
        try {
            Unpack(*blob);
            FAIL() << "no error";
        } catch (const VObj::CFileException& error) {
            EXPECT_EQ(error.GetCode(), EBADMSG);
        }
    }

    // 16 * 5000 = 80000 is less than the 100000 zeros, so an undamaged block is refused for its
    // expanded size alone.
    ServerSettings::SetMaxBlobSize(5000); // expansion stops at 16 times that
    try {
        Unpack(good);
        FAIL() << "no error";
    } catch (const VObj::CCheckException& error) {
        EXPECT_EQ(error.GetErrorId(), ERR_PL_SOAP_FILE_EXPANDS_TOO_FAR);
    }
}

TEST(ZlibFileTest, ReadWrite_StreamsSeekAndLookAhead) {
    VObj::CMemoryFile packed;
    for (const char* part : {"first stream, ", "second stream"}) {
        // The writer goes out of scope at the end of each pass, so the memory file ends up with
        // two complete streams, one after the other.
        Zlib::CZlibFile writer(packed, Zlib::CZlibFile::dWrite);
        writer.SetLevel(9);
        writer.Write(part, std::strlen(part));
        writer.Flush();
        EXPECT_TRUE(writer.IsEof());
    }
    packed.SeekToBegin();
    Zlib::CZlibFile reader(packed, Zlib::CZlibFile::dRead);
    EXPECT_EQ(reader.Seek(6, SEEK_SET), 6);
    // Asking for the end may take a look ahead into the data. The position must still be 6
    // afterwards, and nothing may be missing from the next Read.
    EXPECT_FALSE(reader.IsEof());
    EXPECT_EQ(reader.GetPosition(), 6);
    char buffer[64] = {};
    size_t got = reader.Read(buffer, sizeof(buffer));
    EXPECT_EQ(std::string(buffer, got), "stream, second stream"); // streams run on
    EXPECT_TRUE(reader.IsEof());
    EXPECT_THROW(reader.Seek(0, SEEK_SET), VObj::CFileException);
    EXPECT_THROW(reader.Seek(0, SEEK_END), VObj::CFileException);
    EXPECT_THROW(reader.Seek(100, SEEK_SET), VObj::CFileException);
    EXPECT_THROW(reader.GetLength(), VObj::CFileException);
}

TEST(ZlibFileTest, WrongUse_IsAnInternalError) {
    VObj::CMemoryFile file;
    Zlib::CZlibFile zlib(file, Zlib::CZlibFile::dWrite);
    char byte = 0;
    EXPECT_THROW(zlib.Read(&byte, 1), VObj::CInternalError);
    EXPECT_THROW(zlib.Open(file, Zlib::CZlibFile::dRead), VObj::CInternalError);
    EXPECT_THROW(zlib.SetLevel(10), VObj::CInternalError);
    zlib.Close();
    EXPECT_THROW(zlib.Write("x", 1), VObj::CInternalError);
    EXPECT_THROW(zlib.Flush(), VObj::CInternalError);
    EXPECT_THROW(zlib.Open(file, 2), VObj::CInternalError);
}
