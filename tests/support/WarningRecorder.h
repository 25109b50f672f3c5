#pragma once

#include "platform/veltobj/Warning.h"

#include <string>
#include <vector>

namespace TestSupport {

// Collects warnings and message boxes instead of showing them, for the
// lifetime of the object; message boxes answer `Answer`.
class CWarningRecorder : public VObj::IWarningSink {
public:
    CWarningRecorder() : m_previous(VObj::SetWarningSink(this)) {}
    ~CWarningRecorder() override { VObj::SetWarningSink(m_previous); }

    void ShowWarning(const VObj::CUnicodeString& text) override {
        Warnings.push_back(text.ToUtf8());
    }
    int ShowMessageBox(const VObj::CUnicodeString& text, int type) override {
        MessageBoxes.push_back(text.ToUtf8());
        return Answer;
    }

    std::vector<std::string> Warnings;
    std::vector<std::string> MessageBoxes;
    int Answer = 1;

private:
    VObj::IWarningSink* m_previous;
};

} // namespace TestSupport
