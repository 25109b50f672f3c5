#pragma once

#include <string>

// OpenSSL's error queue is per thread; the layer reads it in one place.
namespace Net {

// The text of the oldest queued OpenSSL error ("" when none); empties the
// queue so that later calls start clean.
std::string TakeOpenSslError();
void ClearOpenSslErrors();

} // namespace Net
