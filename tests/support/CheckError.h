#pragma once

#include "platform/veltobj/Exception.h"

#include <functional>
#include <string>

namespace TestSupport {

// The check error an action raised: its identifier (empty when it raised
// none) and its three parameters. Other exceptions pass through.
struct CCheckError {
    VObj::CMessageId Id;
    std::string Params[3];
};

inline CCheckError CheckErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const VObj::CCheckException& e) {
        return {e.GetErrorId(),
                {e.GetParam(1).ToUtf8(), e.GetParam(2).ToUtf8(), e.GetParam(3).ToUtf8()}};
    }
    return {};
}

} // namespace TestSupport
