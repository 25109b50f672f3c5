#pragma once

namespace Automation {

// A second start of the station: asks the running station of this user to
// bring its window forward (PrivateInterface.Activate) and waits for the
// answer up to the time. The call goes out with auto-start off, so the bus
// never starts a station for it. False when there is no session bus or no
// station answered.
bool ActivateRunningInstance(int timeoutMs = 5000);

} // namespace Automation
