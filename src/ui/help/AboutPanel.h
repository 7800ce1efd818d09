#pragma once
// The About box: the program's name, version and icon with a short credits text that ends with what an
// update check contacts and sends.
#include <QString>

class QMessageBox;
class QWidget;
struct CyberTheme;

namespace AboutPanel {

// The credits paragraph shown under the name and version.
QString credits();
// Shows the box (one at a time; a second call raises it), in the theme when one is given.
QMessageBox* show(QWidget* parent = nullptr, const CyberTheme* theme = nullptr);

} // namespace AboutPanel
