#pragma once

#include <string>

class QWidget;

namespace TestSupport {

// Shows the window if it is hidden, lets its layout settle and writes what
// it shows (QWidget::grab) as <build folder>/screenshots/<name>.png, the
// visual record of the window. The name defaults to "<suite>.<test>" of the
// running test. Answers the file's path; the test fails when it cannot be
// written.
std::string SaveScreenshot(QWidget& window, const std::string& name = {});

} // namespace TestSupport
