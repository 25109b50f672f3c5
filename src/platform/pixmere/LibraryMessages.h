#pragma once

#include <string_view>

// Messages of the libraries under the imaging layer (Leptonica, libtiff,
// OpenJPEG): none of them write to stderr. They all pass through
// ReportLibraryMessage, which hands them to the installed sink; without a
// sink they are dropped. A damaged file still raises the layer's image-file
// error; the messages are for a maintainer's log.
namespace Image {

// Receives one message: the library ("libtiff", "leptonica", "openjpeg")
// and its text, without a line end. Called on the thread that ran the
// library call; it must not throw.
using TLibraryMessageSink = void (*)(std::string_view library, std::string_view text);

// Installs a sink (null drops the messages) and answers the previous one.
TLibraryMessageSink SetLibraryMessageSink(TLibraryMessageSink sink);

// The one way a library message leaves the layer.
void ReportLibraryMessage(std::string_view library, std::string_view text);

// Points the libraries' handlers at ReportLibraryMessage; idempotent.
void InstallLibraryMessageHandlers();

} // namespace Image
