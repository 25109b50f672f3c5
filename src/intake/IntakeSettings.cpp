/*
 * Holds the setting in a function-local static, false by default.
 */
#include "intake/IntakeSettings.h"

VObj::CSetup<bool>& GetSplitA3PageSetup() {
    static VObj::CSetup<bool> setup(u"Shell\\Batch", u"SplitA3Page", false);
    return setup;
}
