#pragma once
// The About box: the program's name, version and icon with a short credits text that ends with what an
// update check contacts and sends.
#include <QString>

class QWidget;

namespace AboutPanel {

// The credits paragraph shown under the name and version.
QString credits();
// Shows the box (one at a time; a second call raises it).
void show(QWidget* parent = nullptr);

} // namespace AboutPanel
