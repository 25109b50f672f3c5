/*
 * Checks the owning pointer's order of deletion, its behaviour when empty, and the lock that
 * guards a flag against reentry. CLogged objects write their names to a shared log as they die, so
 * the log's contents show when and in what order an owner deleted them.
 */
#include "foundation/PtrOwner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records its own deletion, and what its owner held while it was deleted.
class CLogged {
public:
    // The log is kept by reference and must outlive the object. A null owner is allowed and skips
    // the successor check.
    CLogged(std::vector<std::string>& log, std::string name, const CPtrOwner<CLogged>* owner)
        : m_log(log), m_name(std::move(name)), m_owner(owner) {}
    virtual ~CLogged() {
        // If the owner already held the new object at this moment, the suffix would appear and the
        // expected log would not match.
        m_log.push_back(m_name + (m_owner && m_owner->Get() ? " sees a successor" : ""));
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
    const CPtrOwner<CLogged>* m_owner;
};

// Held through an owner of the base type, so its deletion goes through the virtual destructor.
class CDerived : public CLogged {
public:
    using CLogged::CLogged;
    ~CDerived() override = default;
};

// A command handler that pumps messages and could be entered again.
struct CHandler {
    bool Busy = false;
    int Runs = 0;
    void Run(bool reenter) {
        if (Busy)
            return;
        // Taken after the early return, so a nested call that is turned away cannot clear the flag
        // of the outer one. Run(true) therefore counts 1, not 2.
        CLock<CBoolLocker> lock(Busy);
        ++Runs;
        if (reenter)
            Run(false);
    }
};

} // namespace

TEST(PtrOwner, Reset_DeletesOldObjectBeforeTakingNew) {
    std::vector<std::string> log;
    CPtrOwner<CLogged> owner;
    owner.Reset(std::make_unique<CLogged>(log, "first", &owner));
    owner.Reset(std::make_unique<CDerived>(log, "second", &owner));
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    // Assigning a unique_ptr keeps the same order as Reset: "second" dies first.
    owner = std::make_unique<CLogged>(log, "third", &owner);
    owner.Reset();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_TRUE(owner.IsNull());
    {
        CPtrOwner<CLogged> empty; // an empty owner's destructor does nothing
    }
    { CPtrOwner<CLogged> scoped(std::make_unique<CLogged>(log, "scoped", nullptr)); }
    EXPECT_EQ(log.back(), "scoped");
}

TEST(PtrOwner, EmptyAccess_IsInternalError) {
    CPtrOwner<std::string> owner;
    const CPtrOwner<std::string>& constant = owner;
    EXPECT_THROW(owner->size(), VObj::CInternalError);
    EXPECT_THROW(constant->size(), VObj::CInternalError);
    EXPECT_THROW(*owner, VObj::CInternalError);
    owner.Emplace("text");
    EXPECT_EQ(owner->size(), 4u);
    // Ownership moves to the caller and the owner is left null without deleting the string.
    std::unique_ptr<std::string> released = owner.Release();
    EXPECT_TRUE(owner.IsNull() && *released == "text");
}

TEST(PtrOwner, BoolLocker_SkipsReentryAndClearsFlag) {
    CHandler handler;
    handler.Run(true);
    EXPECT_EQ(handler.Runs, 1);
    EXPECT_FALSE(handler.Busy);
    handler.Busy = true; // entered while set: nothing done, flag left set
    handler.Run(false);
    EXPECT_EQ(handler.Runs, 1);
    EXPECT_TRUE(handler.Busy);
}
