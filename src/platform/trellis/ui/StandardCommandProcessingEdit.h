#pragma once

#include "platform/trellis/CommandTarget.h"
#include "platform/trellis/StandardEditCommands.h"

#include <QLineEdit>

namespace Trellis {

// A one-line edit that carries out the standard edit commands itself (the
// Edit menu and its accelerators while it has the focus), with their
// update rules (StandardEditCommands.h). In a .ui template it is a
// QLineEdit promoted to CStandardCommandProcessingEdit.
class CStandardCommandProcessingEdit : public QLineEdit, public ICommandTarget {
public:
    explicit CStandardCommandProcessingEdit(QWidget* parent = nullptr);

    CEditState GetEditState() const;
    bool UpdateCommand(int command, CCommandState& state) override;
    bool RunCommand(int command) override;
};

} // namespace Trellis
