#include "platform/xml/Document.h"

#include "platform/veltobj/FileSystem.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A workspace-sized document whose every value carries the mark.
Xml::CDocument BuildLargeDocument(char16_t mark) {
    Xml::CDocument document;
    Xml::CElement items = document.CreateRootElement(u"Workspace").AppendChildElement(u"Items");
    VObj::CUnicodeString text = VObj::CUnicodeString(40, mark);
    for (int i = 0; i < 20000; ++i) {
        Xml::CElement item = items.AppendChildElement(u"Item");
        item.SetAttribute(u"Type", u"Page");
        item.SetAttribute(u"ID", VObj::UnicodeStr(i));
        item.AppendChildElement(u"SourcePath").AppendText(text);
    }
    return document;
}

} // namespace

// A process killed at any moment of a save leaves the target complete: the
// old document or the new one, never a mix or a truncated file.
TEST(DocumentSaveCrashTest, SaveFile_KilledAtAnyMoment_TargetOldOrNew) {
    TestSupport::CTempFolder folder;
    const VObj::CUnicodeString path = folder.File(u"workspace.xml");
    const Xml::CDocument first = BuildLargeDocument(u'a');
    const Xml::CDocument second = BuildLargeDocument(u'b');
    const std::string firstBytes = first.SaveMemory();
    const std::string secondBytes = second.SaveMemory();
    // Kill moments spread over two saves (the child alternates documents),
    // measured here because the speed of the machine is not known.
    auto started = std::chrono::steady_clock::now();
    first.SaveFile(path);
    auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count();
    const int rounds = 16;
    int interrupted = 0;
    size_t filesBefore = 1;
    for (int round = 0; round < rounds; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                for (;;) {
                    second.SaveFile(path);
                    first.SaveFile(path);
                }
            } catch (...) {
            }
            ::_exit(1);
        }
        ::usleep(static_cast<useconds_t>(200 + saveTime * 2 * round / rounds));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended on its own";

        std::string bytes = VObj::FileSystem::ReadFileBytes(path);
        ASSERT_TRUE(bytes == firstBytes || bytes == secondBytes)
            << "round " << round << ": damaged target of " << bytes.size() << " bytes";
        Xml::CDocument loaded;
        ASSERT_TRUE(loaded.LoadFile(path));
        // A new temporary file left behind shows that the kill hit a save.
        size_t files = VObj::FileSystem::GetFilesInDir(folder.Path()).size();
        if (files > filesBefore)
            ++interrupted;
        filesBefore = files;
    }
    RecordProperty("InterruptedSaves", interrupted);
}
