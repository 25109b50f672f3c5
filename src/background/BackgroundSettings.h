#pragma once

#include <cstdint>

// The settings of the background export process, in one place.
namespace BackgroundSettings {

// PaperlaneBR\IdleExitDelay (10000): milliseconds the process waits, with
// nothing to do and no station connected, before it ends. A negative value
// counts as 0.
int32_t GetIdleExitDelay();
void SetIdleExitDelay(int32_t milliseconds);

} // namespace BackgroundSettings
