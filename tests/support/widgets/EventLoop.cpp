/*
 * Runs a nested Qt event loop for a fixed time or in 5 ms slices; the condition is tested before
 * the clock, so even a zero limit tests it once.
 */
#include "support/widgets/EventLoop.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace TestSupport {

void RunEventLoop(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool RunEventLoopUntil(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() >= milliseconds)
            return false;
        RunEventLoop(5);
    }
    return true;
}

} // namespace TestSupport
