#include "platform/veltobj/StaticPart.h"

#include <atomic>

namespace VObj {

namespace {

// Constant-initialised, so they are valid in every static initialiser.
std::atomic<bool> g_inStaticPart{true};
std::atomic<bool> g_errorFlag{false};

} // namespace

void EndStaticPart() {
    g_inStaticPart = false;
}

void BeginStaticPart() {
    g_inStaticPart = true;
}

bool IsInStaticPart() {
    return g_inStaticPart;
}

void SetErrorFlag(bool value) {
    g_errorFlag = value;
}

bool GetErrorFlag() {
    return g_errorFlag;
}

} // namespace VObj
