#pragma once

// The wake-up message of scanning: message 0 with both parameters 0, posted
// to the main window (foundation/MessagePoster.h) so that its loop runs
// idle processing, where CScanSupport::ProcessScannedImages hands acquired
// files on. It carries nothing. Without a main window nothing is posted.
inline constexpr int ScanWakeUpMessage = 0;
void PostScanWakeUp();
