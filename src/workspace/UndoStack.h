#pragma once

#include "workspace/UndoEvent.h"

#include <memory>

// The workspace's undo and redo history. The stack's own children are the
// undo groups and the children of a second root the redo groups, oldest
// first, at most MaxGroups each; a group that ends up empty is never kept.
// A single event pushed outside any group is a step of its own; events
// pushed inside an open group merge into the group's last event where it
// accepts them (TryMerge). A new edit (a push while no undo or redo runs)
// deletes every redo step. Undo and Redo run one step with the stack busy:
// the inverse events that the step's events push land in a group opened in
// the opposite list. An exception while a step runs is shown as a warning;
// the events not yet undone stay in their step, so nothing is lost.
// Misplaced calls (unbalanced groups, Undo or Redo while busy, inside a
// group or with nothing to do, Clear while busy or inside a group) are
// internal errors and change nothing. Main thread only.
class CUndoStack : public CUndoEvent {
public:
    static constexpr int MaxGroups = 32;

    CUndoStack() = default;
    ~CUndoStack() override;

    // Opens a group, or a nested level of the open group; answers the new
    // nesting depth.
    int BeginGroup();
    // Closes one level; the outermost level closes the group.
    void EndGroup();
    // Records an event; the stack owns it from here on, also on failure.
    void Push(std::unique_ptr<CUndoEvent> event);
    // Takes back the newest step.
    void Undo() override;
    // Re-applies the newest undone step.
    void Redo();
    // Deletes every undo and redo step.
    void Clear();
    // Deletes both lists whatever the state (the workspace's destructor).
    void DeleteHistory() noexcept;

    bool CanUndo() const { return HasChildren() && !m_busy && !IsGroupOpen(); }
    bool CanRedo() const { return m_redoRoot.HasChildren() && !m_busy && !IsGroupOpen(); }
    bool IsBusy() const { return m_busy; }
    bool IsGroupOpen() const { return m_current != this && m_current != &m_redoRoot; }
    int GetUndoCount() const { return GetChildCount(); }
    int GetRedoCount() const { return m_redoRoot.GetChildCount(); }
    // The newest undo or redo step; null when there is none.
    CUndoEvent* GetLastUndoGroup() const { return Last(); }
    CUndoEvent* GetLastRedoGroup() const { return m_redoRoot.Last(); }

private:
    // Runs a step of one list with a group opened in the other.
    void RunStep(CUndoEvent& step, CUndoEvent& targetRoot);

    CUndoEvent m_redoRoot;
    CUndoEvent* m_current = this;
    bool m_busy = false;
    int m_nesting = 0;
};

// Opens a group for the lifetime of the scope, so that every edit a command
// makes is one undo step; the group is closed also when an exception leaves
// the scope.
class CUndoGroupScope {
public:
    explicit CUndoGroupScope(CUndoStack& stack) : m_stack(stack) { m_stack.BeginGroup(); }
    ~CUndoGroupScope();
    CUndoGroupScope(const CUndoGroupScope&) = delete;
    CUndoGroupScope& operator=(const CUndoGroupScope&) = delete;

private:
    CUndoStack& m_stack;
};
