#pragma once

#include <cstddef>
#include <cstdint>

// One input for the parsers of server answers: the bytes are an HTTP
// response, fed to the response parser in pieces whose size the first
// byte picks; its body (or, when it does not parse, the whole input) goes
// through the SOAP reader and every record reader. Failures the input may
// cause are the readers' own exceptions; anything else (an internal error,
// a crash) is a fault.
void RunServerResponseInput(const uint8_t* data, size_t size);
