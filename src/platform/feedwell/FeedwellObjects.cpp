/*
 * Ties the public object names to the classes behind them, so that callers can create the layer's
 * objects by name.
 */
#include "platform/feedwell/FeedwellObjects.h"

#include "platform/feedwell/Feedwell.h"
#include "platform/feedwell/ScanSettings.h"
#include "platform/veltobj/Object.h"

namespace Feedwell {

namespace {

// Registering and unregistering share this table, so an entry added here is covered by both.
const VObj::CObjectRegistration Registrations[] = {
    {FeedwellName, VObj::MakeObjectOf<CFeedwell>},
    {ScanSettingsName, VObj::MakeObjectOf<CScanSettings>},
    {ScanSourceSettingsName, VObj::MakeObjectOf<CScanSourceSettings>},
};

} // namespace

void RegisterFeedwellObjects() {
    VObj::RegisterObjects(Registrations);
}

void UnregisterFeedwellObjects() {
    VObj::UnregisterObjects(Registrations);
}

} // namespace Feedwell
