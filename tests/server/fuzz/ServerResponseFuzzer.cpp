#include "fuzz/ServerResponseHarness.h"

// libFuzzer entry: the HTTP response parser and the SOAP reader.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunServerResponseInput(data, size);
    return 0;
}
