/*
 * Replaces the message box service between construction and destruction, then restores the
 * previous one, so nested instances must end in reverse order. A call is recorded before it is
 * answered, and answers are used up first in, first out.
 */
#pragma once

#include "platform/trellis/ui/MessageBoxes.h"

#include <deque>
#include <string>
#include <vector>

class QWidget;

namespace TestSupport {

// Answers the station's message boxes while it lives and records them:
// queued answers first, then each box's escape answer.
class CMessageBoxAnswerer : public Trellis::IMessageBoxes {
public:
    struct CBox {
        // Just the pointer passed in, not owned; the widget may be gone by the time a test looks.
        QWidget* Owner;
        std::string Text;
        std::string Caption;
        int Type;
    };

    CMessageBoxAnswerer() : m_previous(Trellis::SetMessageBoxes(this)) {}
    ~CMessageBoxAnswerer() override { Trellis::SetMessageBoxes(m_previous); }
    CMessageBoxAnswerer(const CMessageBoxAnswerer&) = delete;
    CMessageBoxAnswerer& operator=(const CMessageBoxAnswerer&) = delete;

    // The answer is returned as it is, without a check that the box's type offers it.
    void QueueAnswer(int answer) { m_answers.push_back(answer); }

    int ShowMessageBox(QWidget* owner, const VObj::CUnicodeString& text,
                       const VObj::CUnicodeString& caption, int type) override {
        Boxes.push_back({owner, text.ToUtf8(), caption.ToUtf8(), type});
        if (m_answers.empty())
            return Trellis::GetMessageBoxEscapeAnswer(type);
        int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    std::vector<CBox> Boxes;

private:
    Trellis::IMessageBoxes* m_previous;
    std::deque<int> m_answers;
};

} // namespace TestSupport
