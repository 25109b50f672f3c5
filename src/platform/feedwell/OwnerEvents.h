#pragma once

#include <functional>

// What the layer's scan workers hand to the owner thread: one process-wide
// queue, delivered in order on the owner thread. Where the owner thread
// runs a Qt event loop, a post also queues a call of DeliverOwnerEvents in
// that loop; otherwise the owner delivers (DeliverOwnerEvents,
// WaitForOwnerEvents).
namespace Feedwell {

// Marks the calling thread as the owner; the first call wins.
void SetOwnerThread();
bool IsOwnerThread();
// From any thread.
void PostToOwner(std::function<void()> event);
// Owner thread: runs the queued events one by one (an event may deliver
// again from inside; each runs once). An exception from an event is shown
// as a warning. Answers whether any ran.
bool DeliverOwnerEvents();
bool WaitForOwnerEvents(int timeoutMs);

} // namespace Feedwell
