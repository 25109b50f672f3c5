/*
 * Checks the undo stack: how edits form steps, how steps move between the undo and redo lists, and
 * what happens at the limit, on a failing event and on misplaced calls. The test event drives this
 * by pushing its own inverse back onto the stack while it is being undone, so the stack must send
 * that push to the opposite list. Events write what happens to them into a shared log, which is
 * declared before the stack so that it is destroyed after it. Many rules are written as short
 * scripts, one character for a call.
 */
#include "workspace/UndoStack.h"

#include "platform/veltobj/Exception.h"
#include "resources/messages/pdf.h"
#include "resources/messages/workspace.h"
#include "support/WarningRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// An edit whose undo records itself and pushes its inverse ("~name"), as
// every real event does through its editing operation. A mergeable event
// takes over a newer mergeable one.
class CTestEvent : public CUndoEvent {
public:
    // The name also steers the event: a "!" in it makes Undo fail, and a leading "~" marks an
    // inverse. The stack and the log are held by reference and must outlive the event.
    CTestEvent(CUndoStack& stack, Log& log, std::string name, bool mergeable = false)
        : m_stack(stack), m_log(log), m_name(std::move(name)), m_mergeable(mergeable) {}
    // Makes visible when the stack frees an event. One that was merged away reports "(merged)",
    // since TryMerge renames it.
    ~CTestEvent() override { m_log.push_back("delete " + m_name); }

    void Undo() override {
        // The failure comes before the log entry and the push, so a failing event leaves no trace
        // of an undo and no inverse.
        if (m_name.find('!') != std::string::npos)
            VObj::GenerateCheck(ERR_PL_PAGE_FILE_DELETED);
        m_log.push_back("undo " + m_name);
        // The inverse of an inverse is the first name again: "a" gives "~a" and "~a" gives "a".
        // That lets undo and redo alternate without the name growing.
        std::string inverse = m_name[0] == '~' ? m_name.substr(1) : "~" + m_name;
        m_stack.Push(std::make_unique<CTestEvent>(m_stack, m_log, inverse, m_mergeable));
    }
    // Called on the older event with the newer one as argument. True means that the newer one's
    // content has been taken over and it is no longer needed; both events must be mergeable test
    // events.
    bool TryMerge(CUndoEvent& newer) override {
        auto* other = dynamic_cast<CTestEvent*>(&newer);
        if (!m_mergeable || !other || !other->m_mergeable)
            return false;
        m_name += "+" + other->m_name;
        other->m_name = "(merged)";
        return true;
    }

private:
    CUndoStack& m_stack;
    Log& m_log;
    std::string m_name;
    bool m_mergeable;
};

// The number of events of each step of a list, oldest first.
std::vector<int> StepSizes(CUndoEvent* lastGroup) {
    // Walks from the newest step back through Prev and inserts at the front, which turns the order
    // round. A null start gives an empty list, which stands for "no steps".
    std::vector<int> sizes;
    for (CUndoEvent* group = lastGroup; group; group = group->Prev())
        sizes.insert(sizes.begin(), group->GetChildCount());
    return sizes;
}

// One script with the sizes of the steps expected afterwards. {2} means one step of two events,
// {1, 1} two steps of one event.
struct CScriptCase {
    const char* Name;
    std::string Script; // E edit, M mergeable edit, ( begin, ) end, U undo, R redo
    std::vector<int> UndoSteps;
    std::vector<int> RedoSteps;
};

class UndoStackScript : public ::testing::TestWithParam<CScriptCase> {};

// Plays the script call by call on a fresh stack and compares both lists at the end. A script must
// close its groups, because the last check wants no group left open.
TEST_P(UndoStackScript, Run_GivesSteps) {
    Log log; // outlives the events, which log their deletion
    CUndoStack stack;
    int edits = 0;
    for (char op : GetParam().Script) {
        // The counter runs over the characters, not just the edits: in "(EE)" the two events are
        // called e2 and e3.
        std::string name = "e" + std::to_string(++edits);
        switch (op) {
        case 'E':
            stack.Push(std::make_unique<CTestEvent>(stack, log, name));
            break;
        case 'M':
            stack.Push(std::make_unique<CTestEvent>(stack, log, name, true));
            break;
        case '(':
            stack.BeginGroup();
            break;
        case ')':
            stack.EndGroup();
            break;
        case 'U':
            stack.Undo();
            break;
        case 'R':
            stack.Redo();
            break;
        }
    }
    EXPECT_EQ(StepSizes(stack.GetLastUndoGroup()), GetParam().UndoSteps);
    EXPECT_EQ(StepSizes(stack.GetLastRedoGroup()), GetParam().RedoSteps);
    EXPECT_FALSE(stack.IsBusy());
    EXPECT_FALSE(stack.IsGroupOpen());
}

// "EEUUR" undoes two steps and redoes one, which leaves one in each list, while the new edit in
// "EEUUE" empties the redo list. "(MMM)" shrinks to one event, but in "(MEM)" the plain edit
// stands between the mergeable ones and three remain. Forty edits keep 32 steps, and 32 undos move
// them to redo. The case names become test names, so they hold letters alone.
INSTANTIATE_TEST_SUITE_P(
    Rules, UndoStackScript,
    ::testing::Values(CScriptCase{"SingleEditsAreStepsOfTheirOwn", "EEE", {1, 1, 1}, {}},
                      CScriptCase{"GroupIsOneStep", "(EE)", {2}, {}},
                      CScriptCase{"EmptyGroupLeavesNoStep", "E()", {1}, {}},
                      CScriptCase{"NestedGroupsFormOneStep", "((E)E)", {2}, {}},
                      CScriptCase{"UndoMovesStepToRedo", "(EE)U", {}, {2}},
                      CScriptCase{"NewEditDeletesRedo", "EEUUE", {1}, {}},
                      CScriptCase{"RedoAfterUndoKeepsNothingLost", "EEUUR", {1}, {1}},
                      CScriptCase{"UndoRedoUndo", "EURU", {}, {1}},
                      CScriptCase{"MergeInsideGroup", "(MMM)", {1}, {}},
                      CScriptCase{"NoMergeOutsideGroup", "MM", {1, 1}, {}},
                      CScriptCase{"MergeOnlyWithLastEvent", "(MEM)", {3}, {}},
                      CScriptCase{"ThirtyThreeEditsKeepThirtyTwo",
                                  std::string(33, 'E'),
                                  std::vector<int>(32, 1),
                                  {}},
                      CScriptCase{"EveryKeptStepCanBeUndone",
                                  std::string(40, 'E') + std::string(32, 'U'),
                                  {},
                                  std::vector<int>(32, 1)}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(UndoStack, Undo_UndoesEventsLastFirstAndRedoReappliesThem) {
    Log log; // outlives the events, which log their deletion
    CUndoStack stack;
    {
        // The scope must end before Undo is called, because undoing with an open group is an
        // internal error.
        CUndoGroupScope group(stack);
        stack.Push(std::make_unique<CTestEvent>(stack, log, "a"));
        stack.Push(std::make_unique<CTestEvent>(stack, log, "b"));
    }
    stack.Undo();
    stack.Redo();
    Log undone;
    for (const std::string& line : log)
        if (line.rfind("undo", 0) == 0)
            undone.push_back(line);
    // Undo runs b then a and pushes ~b, ~a; redo runs them last first.
    EXPECT_EQ(undone, (Log{"undo b", "undo a", "undo ~a", "undo ~b"}));
    // Redo undoes ~a and then ~b, which pushes a and b in their first order, so the step is back
    // on the undo list.
    EXPECT_EQ(stack.GetUndoCount(), 1);
    EXPECT_EQ(stack.GetRedoCount(), 0);
}

TEST(UndoStack, Limit_DeletesOldestStepWithItsEvents) {
    Log log; // outlives the events, which log their deletion
    CUndoStack stack;
    for (int i = 1; i <= 33; ++i)
        stack.Push(std::make_unique<CTestEvent>(stack, log, "e" + std::to_string(i)));
    // The 33rd edit goes over the limit of 32 and the oldest is freed. The stack is still alive at
    // this check, so the other events have not logged a deletion.
    EXPECT_EQ(log, (Log{"delete e1"}));
}

// Undo runs "third", then "second!" fails and "first" is not reached. The undo step keeps two
// events and the redo step gets the inverse of "third". The failure ends as one warning rather
// than as an exception from Undo, and the stack must not stay busy.
TEST(UndoStack, FailingEvent_KeepsTheEventsNotUndone) {
    TestSupport::CWarningRecorder warnings;
    Log log; // outlives the events, which log their deletion
    CUndoStack stack;
    stack.BeginGroup();
    stack.Push(std::make_unique<CTestEvent>(stack, log, "first"));
    stack.Push(std::make_unique<CTestEvent>(stack, log, "second!"));
    stack.Push(std::make_unique<CTestEvent>(stack, log, "third"));
    stack.EndGroup();

    stack.Undo();

    ASSERT_EQ(warnings.Warnings.size(), 1u);
    EXPECT_EQ(StepSizes(stack.GetLastUndoGroup()), std::vector<int>{2});
    EXPECT_EQ(StepSizes(stack.GetLastRedoGroup()), std::vector<int>{1});
    EXPECT_FALSE(stack.IsBusy());
    EXPECT_TRUE(stack.CanUndo());
    EXPECT_TRUE(std::find(log.begin(), log.end(), "delete third") != log.end());
}

TEST(UndoStack, MisplacedCalls_AreInternalErrorsAndChangeNothing) {
    Log log; // outlives the events, which log their deletion
    CUndoStack stack;
    EXPECT_THROW(stack.EndGroup(), VObj::CInternalError);
    EXPECT_THROW(stack.Undo(), VObj::CInternalError);
    EXPECT_THROW(stack.Redo(), VObj::CInternalError);
    stack.Push(std::make_unique<CTestEvent>(stack, log, "a"));
    stack.BeginGroup();
    // A step exists, yet it can't be undone while a group is open. The refused Undo and Clear
    // leave the group as it was, so EndGroup still works; the group is empty and adds no step.
    EXPECT_FALSE(stack.CanUndo());
    EXPECT_THROW(stack.Undo(), VObj::CInternalError);
    EXPECT_THROW(stack.Clear(), VObj::CInternalError);
    stack.EndGroup();
    EXPECT_EQ(stack.GetUndoCount(), 1);
    stack.Clear();
    EXPECT_EQ(stack.GetUndoCount(), 0);
    EXPECT_FALSE(stack.CanRedo());
}

// The scope's destructor runs while the exception unwinds the block. The edit made before the
// failure is not rolled back; it stays as a step that can be undone.
TEST(UndoStack, GroupScope_ClosesTheGroupWhenAnExceptionLeaves) {
    Log log; // outlives the events, which log their deletion
    CUndoStack stack;
    try {
        CUndoGroupScope group(stack);
        stack.Push(std::make_unique<CTestEvent>(stack, log, "a"));
        VObj::GenerateCheck(ERR_PL_PAGE_FILE_DELETED);
    } catch (const VObj::CCheckException&) {
    }
    EXPECT_FALSE(stack.IsGroupOpen());
    EXPECT_EQ(stack.GetUndoCount(), 1);
}

} // namespace
