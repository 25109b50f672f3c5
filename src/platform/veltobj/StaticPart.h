#pragma once

namespace VObj {

// The program's own code runs between EndStaticPart and BeginStaticPart;
// static initialisers and exit routines run outside that span, where a
// failure cannot be shown or thrown to anyone. Such a failure sets the
// error flag instead, and the program entry then does not start the
// station. Both calls come from the program entry on the main thread.
void EndStaticPart();
void BeginStaticPart();
bool IsInStaticPart();

// Set by code that failed outside the program's own span.
void SetErrorFlag(bool value = true);
bool GetErrorFlag();

} // namespace VObj
