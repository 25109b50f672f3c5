/*
 * Reads and stores the idle delay; a negative stored value stays as it is and is raised to 0 on
 * reading.
 */
#include "background/BackgroundSettings.h"

#include "foundation/Setup.h"

#include <algorithm>

namespace BackgroundSettings {

namespace {

VObj::CSetup<int32_t> idleExitDelay(u"PaperlaneBR", u"IdleExitDelay", 10000);

} // namespace

int32_t GetIdleExitDelay() {
    return std::max(idleExitDelay.Get(), int32_t{0});
}

void SetIdleExitDelay(int32_t milliseconds) {
    idleExitDelay.Set(milliseconds);
}

} // namespace BackgroundSettings
