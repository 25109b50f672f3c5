#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

class QWidget;

namespace Trellis {

// No exception crosses a Qt handler. Every slot, event handler and action
// of the station runs inside Guard, which turns a failure into the
// station's one error box; paint, idle and timer code runs inside
// GuardQuiet, which logs and shows nothing, so a fault there cannot become
// a flood of boxes.

// Shows the error box for a caught failure over the owner (null: the
// active window). A cancel by the operator (VObj::CUserException) shows
// nothing. While an error box is up, further failures are logged instead of
// stacking a second box.
void ReportException(const std::exception_ptr& error, QWidget* owner = nullptr) noexcept;
// Logs a failure of code that must not show boxes; each distinct text once
// per run. `where` names the kind of code ("paint", "idle", "timer").
void LogQuietFault(const std::exception_ptr& error, const char* where) noexcept;

// Runs the handler; answers false after reporting its failure.
template <class Handler>
bool Guard(Handler&& handler, QWidget* owner = nullptr) noexcept {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        ReportException(std::current_exception(), owner);
        return false;
    }
}

template <class Handler>
bool GuardQuiet(const char* where, Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        LogQuietFault(std::current_exception(), where);
        return false;
    }
}

namespace Detail {

// Calls a slot with the signal's arguments when it takes them, else with
// none (a clicked(bool) slot that ignores the flag).
template <class Slot, class... Args>
void InvokeSlot(Slot& slot, Args&&... args) {
    if constexpr (std::is_invocable_v<Slot&, Args&&...>)
        std::invoke(slot, std::forward<Args>(args)...);
    else
        std::invoke(slot);
}

} // namespace Detail

// QObject::connect with the slot run inside Guard; the connection ends with
// the context object.
template <class Sender, class Signal, class Slot>
QMetaObject::Connection Connect(const Sender* sender, Signal signal, const QObject* context,
                                Slot slot) {
    return QObject::connect(
        sender, signal, context, [slot = std::move(slot)](auto&&... args) mutable {
            Guard([&] { Detail::InvokeSlot(slot, std::forward<decltype(args)>(args)...); });
        });
}

// The same for a member function of the receiver.
template <class Sender, class Signal, class Receiver, class Result, class... Params>
QMetaObject::Connection Connect(const Sender* sender, Signal signal, Receiver* receiver,
                                Result (Receiver::*method)(Params...)) {
    return Connect(
        sender, signal, static_cast<const QObject*>(receiver), [receiver, method](auto&&... args) {
            if constexpr (std::is_invocable_v<decltype(method), Receiver*, decltype(args)...>)
                std::invoke(method, receiver, std::forward<decltype(args)>(args)...);
            else
                std::invoke(method, receiver);
        });
}

} // namespace Trellis
