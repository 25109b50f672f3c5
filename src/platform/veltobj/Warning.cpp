/*
 * Routes warnings and message boxes to one replaceable sink, stderr by default. The Warning
 * overloads meet in the one that takes text; it and MessageBox hold a CInsideWarning while the
 * sink runs, which is what IsInsideWarning reads.
 */
#include "platform/veltobj/Warning.h"

#include <cstdio>

namespace VObj {

namespace {

class CStderrSink : public IWarningSink {
public:
    void ShowWarning(const CUnicodeString& text) override {
        std::fprintf(stderr, "%s\n", text.ToUtf8().c_str());
    }
    int ShowMessageBox(const CUnicodeString& text, int) override {
        ShowWarning(text);
        return 1;
    }
};

CStderrSink g_stderrSink;
IWarningSink* g_sink = &g_stderrSink;
// A depth rather than a flag: when a nested warning ends, the count drops from 2 to 1 and the
// outer one still counts.
int g_insideWarning = 0;

struct CInsideWarning {
    CInsideWarning() { ++g_insideWarning; }
    ~CInsideWarning() { --g_insideWarning; }
};

} // namespace

IWarningSink* SetWarningSink(IWarningSink* sink) {
    IWarningSink* previous = g_sink;
    g_sink = sink ? sink : &g_stderrSink;
    // The default sink is answered as null, which SetWarningSink accepts to restore it.
    return previous == &g_stderrSink ? nullptr : previous;
}

void Warning(const CException& error) {
    Warning(error.GetErrorText());
}

void Warning(const CUnicodeString& text) {
    CInsideWarning inside;
    g_sink->ShowWarning(text);
}

void WarningForCurrentException() {
    Warning(GetExceptionText(std::current_exception()));
}

int MessageBox(const CUnicodeString& text, int type) {
    CInsideWarning inside;
    return g_sink->ShowMessageBox(text, type);
}

bool IsInsideWarning() {
    return g_insideWarning > 0;
}

} // namespace VObj
