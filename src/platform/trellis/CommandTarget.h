#pragma once

namespace Trellis {

// The state of a command as its update rule sets it.
struct CCommandState {
    bool Enabled = true;
    bool Checked = false;
};

// Something that carries out commands by number (menu items, toolbar
// buttons, accelerators): a window, a control, the application.
class ICommandTarget {
public:
    virtual ~ICommandTarget() = default;
    // False when the target does not handle the command; otherwise sets the
    // state by the command's update rule and answers true. Runs at idle
    // time: must not throw.
    virtual bool UpdateCommand(int command, CCommandState& state) = 0;
    // False when the target does not handle the command; otherwise runs it.
    virtual bool RunCommand(int command) = 0;
};

} // namespace Trellis
