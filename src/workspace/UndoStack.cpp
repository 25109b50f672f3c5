/*
 * Keeps the undo and redo lists and steers where new events land. m_current points at a list's
 * root while no group is open and at the open group otherwise. Undo and Redo share RunStep, which
 * aims m_current at the opposite list, so the pushes made by the running step build its inverse
 * there.
 */
#include "workspace/UndoStack.h"

#include "platform/veltobj/Exception.h"
#include "platform/veltobj/Warning.h"

#include <utility>

namespace {

// Deletes the oldest groups of a list beyond the limit.
void TrimList(CUndoEvent& root) {
    while (root.GetChildCount() > CUndoStack::MaxGroups)
        root.First()->Detach();
}

} // namespace

CUndoStack::~CUndoStack() {
    DeleteHistory();
}

int CUndoStack::BeginGroup() {
    VOBJ_VERIFY(m_nesting >= 0);
    if (IsGroupOpen()) {
        VOBJ_VERIFY(m_nesting > 0);
    } else {
        m_current = &m_current->AddLast(std::make_unique<CUndoEvent>());
    }
    return ++m_nesting;
}

void CUndoStack::EndGroup() {
    VOBJ_VERIFY(m_nesting > 0 && IsGroupOpen());
    if (--m_nesting > 0)
        return;
    CUndoEvent* group = m_current;
    // The parent tells which of the two lists the group belongs to. It is read first because
    // Detach deletes an empty group.
    CUndoEvent* root = group->Parent();
    m_current = root;
    if (!group->HasChildren())
        group->Detach();
    else
        TrimList(*root);
}

void CUndoStack::Push(std::unique_ptr<CUndoEvent> event) {
    VOBJ_VERIFY(event);
    // Pushes made by a running step must leave the redo list alone: during Redo the step being run
    // is itself in that list.
    if (!m_busy)
        m_redoRoot.DeleteChildren();
    if (IsGroupOpen()) {
        CUndoEvent* last = m_current->Last();
        if (last && last->TryMerge(*event))
            return;
        m_current->AddLast(std::move(event));
        return;
    }
    BeginGroup();
    m_current->AddLast(std::move(event));
    EndGroup();
}

void CUndoStack::Undo() {
    VOBJ_VERIFY(CanUndo());
    RunStep(*Last(), m_redoRoot);
}

void CUndoStack::Redo() {
    VOBJ_VERIFY(CanRedo());
    RunStep(*m_redoRoot.Last(), *this);
}

void CUndoStack::RunStep(CUndoEvent& step, CUndoEvent& targetRoot) {
    // The destructor resets the state on every way out, also when EndGroup throws or the step left
    // a nested group open.
    struct CBusyScope {
        CUndoStack& Stack;
        ~CBusyScope() {
            Stack.m_busy = false;
            Stack.m_nesting = 0;
            Stack.m_current = &Stack;
        }
    } busy{*this};
    m_busy = true;
    m_current = &targetRoot;
    BeginGroup();
    bool succeeded = true;
    try {
        step.Undo();
    } catch (...) {
        VObj::WarningForCurrentException();
        succeeded = false;
    }
    // The group is closed after a failure too, which keeps the inverses of the events that did
    // run. If a step holds A, B and C and B throws, the inverse of C is in the other list while A
    // and B stay in the step.
    EndGroup();
    if (succeeded)
        step.Detach();
}

void CUndoStack::Clear() {
    VOBJ_VERIFY(!m_busy && !IsGroupOpen());
    DeleteHistory();
}

void CUndoStack::DeleteHistory() noexcept {
    DeleteChildren();
    m_redoRoot.DeleteChildren();
    m_current = this;
    m_nesting = 0;
}

CUndoGroupScope::~CUndoGroupScope() {
    // An exception must not leave a destructor, as that would end the program.
    try {
        m_stack.EndGroup();
    } catch (...) {
        VObj::WarningForCurrentException();
    }
}
