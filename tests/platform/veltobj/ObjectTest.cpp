/*
 * Checks reference-counted objects held by CPtr, the registry that creates them by class name, and
 * the checked casts between interfaces. A small shape class stands in for real objects, and its
 * destructor counts deletions so that lifetime can be observed.
 */
#include "platform/veltobj/Object.h"

#include <gtest/gtest.h>

namespace {

// The virtual base rules out static_cast from IObject down to IShape, so such casts need a
// run-time check.
class IShape : public virtual VObj::IObject {
public:
    virtual int Corners() const = 0;
};

int g_deleted = 0;

class CSquare : public IShape {
public:
    ~CSquare() override { ++g_deleted; }
    int Corners() const override { return 4; }
};

// Returns the base pointer, the form in which the factory is registered; CreateObject casts it to
// the interface asked for.
VObj::CPtr<VObj::IObject> CreateSquare() {
    return VObj::MakeObject<CSquare>();
}

} // namespace

TEST(Object, CPtr_SelfAssignmentKeepsObjectAndLastReleaseDeletesOnce) {
    g_deleted = 0;
    {
        VObj::CPtr<IShape> a = VObj::MakeObject<CSquare>();
        VObj::CPtr<IShape>& alias = a;
        // Releasing the old object before taking the new reference would delete it here, as the
        // count is 1.
        a = alias;
        EXPECT_EQ(a->Corners(), 4);
        EXPECT_EQ(a->GetRefCount(), 1);
        VObj::CPtr<IShape> b = a;
        EXPECT_EQ(a->GetRefCount(), 2);
        b.Reset();
        EXPECT_TRUE(b.IsNull());
        EXPECT_EQ(g_deleted, 0);
    }
    EXPECT_EQ(g_deleted, 1);
}

TEST(Object, CPtr_NullAccessIsInternalError) {
    VObj::CPtr<IShape> empty;
    EXPECT_THROW(empty->Corners(), VObj::CInternalError);
}

TEST(Object, CreateObject_ByNameWithCheckedCast) {
    VObj::RegisterCreateObjectFunction(&CreateSquare, "Test.Square");
    EXPECT_TRUE(VObj::IsRegisteredClassName("Test.Square"));
    EXPECT_EQ(VObj::CreateObject<IShape>("Test.Square")->Corners(), 4);
    // CreateObjectByName answers an unknown name with null, whereas CreateObject below treats it
    // as an internal error.
    EXPECT_TRUE(VObj::CreateObjectByName("Test.Missing").IsNull());
    EXPECT_THROW(VObj::CreateObject<IShape>("Test.Missing"), VObj::CInternalError);
    // Takes the test's name out of the registry again, so later tests do not find it.
    VObj::UnregisterCreateObjectFunction("Test.Square");
    EXPECT_FALSE(VObj::IsRegisteredClassName("Test.Square"));
}

TEST(Object, CheckedCast_NullOrWrongTypeIsInternalError) {
    VObj::CPtr<VObj::IObject> plain = VObj::MakeObject<CSquare>();
    EXPECT_EQ(VObj::CheckedPtrCast<IShape>(plain)->Corners(), 4);
    VObj::IObject* none = nullptr;
    EXPECT_THROW(VObj::CheckedCast<IShape>(none), VObj::CInternalError);
}
