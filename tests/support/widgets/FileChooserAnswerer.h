/*
 * Stands in for the file choosers by installing itself on construction and putting the previous
 * ones back on destruction, so nested instances must end in reverse order. A chooser call first
 * records its request and then takes the next answer from one queue shared by all three kinds, so
 * answers must be queued in the order the dialogs will appear.
 */
#pragma once

#include "platform/trellis/ui/FileChoosers.h"

#include <deque>
#include <string>
#include <vector>

namespace TestSupport {

// Answers the station's file and folder choosers while it lives and
// records what they were asked: queued answers first, then "cancelled"
// (an empty answer).
class CFileChooserAnswerer : public Trellis::IFileChoosers {
public:
    struct CRequest {
        std::string Kind; // "open", "save" or "folder"
        std::string Title;
        // The starting folder, or for "save" the whole proposed path.
        std::string Start;
        std::vector<Trellis::CFileFilter> Filters;
        bool Multiple = false;
    };

    CFileChooserAnswerer() : m_previous(Trellis::SetFileChoosers(this)) {}
    ~CFileChooserAnswerer() override { Trellis::SetFileChoosers(m_previous); }
    CFileChooserAnswerer(const CFileChooserAnswerer&) = delete;
    CFileChooserAnswerer& operator=(const CFileChooserAnswerer&) = delete;

    // One call answers one dialog. The save and folder choosers use just the first path, so {a, b}
    // gives them a.
    void QueueAnswer(std::vector<VObj::CUnicodeString> paths) {
        m_answers.push_back(std::move(paths));
    }

    std::vector<VObj::CUnicodeString>
    ChooseFilesToOpen(QWidget*, const VObj::CUnicodeString& title,
                      const VObj::CUnicodeString& folder,
                      const std::vector<Trellis::CFileFilter>& filters, bool multiple) override {
        Requests.push_back({"open", title.ToUtf8(), folder.ToUtf8(), filters, multiple});
        return Next();
    }
    VObj::CUnicodeString
    ChooseFileToSave(QWidget*, const VObj::CUnicodeString& title, const VObj::CUnicodeString& path,
                     const std::vector<Trellis::CFileFilter>& filters) override {
        Requests.push_back({"save", title.ToUtf8(), path.ToUtf8(), filters, false});
        return First(Next());
    }
    VObj::CUnicodeString ChooseFolder(QWidget*, const VObj::CUnicodeString& title,
                                      const VObj::CUnicodeString& folder) override {
        Requests.push_back({"folder", title.ToUtf8(), folder.ToUtf8(), {}, false});
        return First(Next());
    }

    std::vector<CRequest> Requests;

private:
    // Takes the oldest answer off the queue; an exhausted queue reads as a cancelled dialog, so a
    // test never blocks waiting for a user.
    std::vector<VObj::CUnicodeString> Next() {
        if (m_answers.empty())
            return {};
        std::vector<VObj::CUnicodeString> answer = std::move(m_answers.front());
        m_answers.pop_front();
        return answer;
    }
    // Maps an empty list to an empty string, the cancelled answer of the single-path choosers.
    static VObj::CUnicodeString First(const std::vector<VObj::CUnicodeString>& paths) {
        return paths.empty() ? VObj::CUnicodeString() : paths.front();
    }

    Trellis::IFileChoosers* m_previous;
    std::deque<std::vector<VObj::CUnicodeString>> m_answers;
};

} // namespace TestSupport
