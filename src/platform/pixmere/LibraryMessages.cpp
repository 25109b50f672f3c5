/*
 * Carries the messages of Leptonica and libtiff to one replaceable sink. Each handler turns its
 * message into text and calls ReportLibraryMessage, which loads the sink, strips trailing line
 * ends and passes the text on. The sink pointer is atomic, so it can be swapped while other
 * threads report; a call already under way still uses the old sink.
 */
#include "platform/pixmere/LibraryMessages.h"

#include <leptonica/allheaders.h>
#include <tiffio.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace Image {

namespace {

std::atomic<TLibraryMessageSink> g_sink{nullptr};

std::string TrimmedLine(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return std::string(text);
}

void LeptonicaHandler(const char* text) {
    ReportLibraryMessage("leptonica", text ? text : "");
}

void TiffHandler(const char* module, const char* format, va_list args) {
    // A longer message is cut to 1023 characters and stays zero-terminated.
    char buffer[1024];
    vsnprintf(buffer, sizeof buffer, format, args);
    std::string text = module ? std::string(module) + ": " + buffer : std::string(buffer);
    ReportLibraryMessage("libtiff", text);
}

} // namespace

TLibraryMessageSink SetLibraryMessageSink(TLibraryMessageSink sink) {
    return g_sink.exchange(sink);
}

void ReportLibraryMessage(std::string_view library, std::string_view text) {
    if (TLibraryMessageSink sink = g_sink.load())
        sink(library, TrimmedLine(text));
}

void InstallLibraryMessageHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        leptSetStderrHandler(LeptonicaHandler);
        TIFFSetErrorHandler(TiffHandler);
        TIFFSetWarningHandler(TiffHandler);
    });
}

} // namespace Image
