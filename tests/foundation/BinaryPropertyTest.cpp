/*
 * Stores and loads CBinaryProperty through archives in memory and compares the raw bytes, which
 * are a version, a length and then the data. Store and Load wrap the two directions, and Int32
 * builds the number fields by hand, so that damaged archives can be put together byte by byte. The
 * remaining tests cover the sizes SetData accepts and creation by class name.
 */
#include "foundation/BinaryProperty.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/veltobj.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Store(CBinaryProperty& property) {
    VObj::CMemoryFile file(1024, u"props.bin");
    VObj::CArchive archive(file, VObj::CArchive::Store);
    property.Serialize(archive);
    // Closed before the bytes are taken, so that nothing can still be waiting in the archive.
    archive.Close();
    return file.GetData();
}

std::string Load(CBinaryProperty& property, std::string data) {
    VObj::CMemoryFile file(std::move(data), u"props.bin");
    VObj::CArchive archive(file, VObj::CArchive::Load);
    property.Serialize(archive);
    // Built from pointer and size, so zero bytes inside the data are kept.
    return std::string(reinterpret_cast<const char*>(property.GetData()),
                       static_cast<size_t>(property.GetSize()));
}

// Gives the lowest byte first: 3 becomes 03 00 00 00 and -1 becomes four ff bytes.
std::string Int32(int32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xff);
    return bytes;
}

} // namespace

TEST(BinaryProperty, Serialize_RoundTripsVersionLengthAndBytes) {
    CBinaryProperty property;
    EXPECT_EQ(Store(property), Int32(1) + Int32(0));
    // The zero byte in the middle shows that the length decides, not a terminator.
    property.SetData("a\0b", 3);
    const std::string stored = Store(property);
    EXPECT_EQ(stored, Int32(1) + Int32(3) + std::string("a\0b", 3));

    CBinaryProperty loaded;
    EXPECT_EQ(Load(loaded, stored), std::string("a\0b", 3));
    // Loaded over the three bytes from before, so loading must replace old content and not add to
    // it.
    EXPECT_EQ(Load(loaded, Int32(1) + Int32(0)), "");
    EXPECT_EQ(loaded.GetData(), nullptr);

    // Far more than the 1024 that Store gives its memory file, so data beyond that size has to
    // survive as well.
    std::string large(200000, 'x');
    property.SetData(large.data(), static_cast<int>(large.size()));
    EXPECT_EQ(Load(loaded, Store(property)), large);
}

TEST(BinaryProperty, Serialize_DamagedArchiveIsRefusedAndLeavesItEmpty) {
    const struct {
        const char* Name;
        std::string Data;
        Resources::CMessageId Error;
    } cases[] = {
        {"negative length", Int32(1) + Int32(-1), VObj::ERR_BAD_ARCHIVE},
        {"length past the end", Int32(1) + Int32(0x7fffffff) + "abc", VObj::ERR_BAD_ARCHIVE},
        {"no length", Int32(1), VObj::ERR_BAD_ARCHIVE},
        {"version 0", Int32(0) + Int32(0), VObj::ERR_BAD_ARCHIVE_VERSION},
        {"negative version", Int32(-4) + Int32(0), VObj::ERR_BAD_ARCHIVE_VERSION},
    };
    for (const auto& c : cases) {
        CBinaryProperty property;
        // The old content makes it visible whether a failed load empties the property.
        property.SetData("old", 3);
        try {
            Load(property, c.Data);
            ADD_FAILURE() << c.Name;
        } catch (const VObj::CCheckException& e) {
            EXPECT_EQ(e.GetErrorId(), c.Error) << c.Name;
            // The error has to name the archive's file, so that a user can tell which one is
            // damaged.
            EXPECT_EQ(e.GetParam(1).ToUtf8(), "props.bin") << c.Name;
        }
        // The size is checked for a bad length only; after a version error the content is left
        // open here.
        if (c.Error == VObj::ERR_BAD_ARCHIVE) {
            EXPECT_EQ(property.GetSize(), 0) << c.Name;
        }
    }
}

TEST(BinaryProperty, SetData_EmptiesOrRefusesBadSizes) {
    CBinaryProperty property;
    property.SetData("abcdef", 6);
    property.SetData(nullptr, 0);
    EXPECT_EQ(property.GetSize(), 0);
    EXPECT_EQ(property.GetData(), nullptr);
    EXPECT_THROW(property.SetData("a", -1), VObj::CInternalError);
    // Null is accepted only together with size 0, where it empties the property.
    EXPECT_THROW(property.SetData(nullptr, 2), VObj::CInternalError);
}

TEST(BinaryProperty, Factory_CreatesByNameUnlessTaken) {
    ASSERT_TRUE(RegisterBinaryPropertyClass());
    // The name is taken by now, and a second registration reports that instead of replacing the
    // first.
    EXPECT_FALSE(RegisterBinaryPropertyClass());
    VObj::CPtr<VObj::IBinaryProperty> property =
        VObj::CreateObject<VObj::IBinaryProperty>("Properties.BinaryProperty");
    EXPECT_EQ(property->GetSize(), 0);
    // Removes the name again while an object made from it is still held; only new creations by
    // that name fail.
    UnregisterBinaryPropertyClass();
    EXPECT_TRUE(VObj::CreateObjectByName("Properties.BinaryProperty").IsNull());
}
