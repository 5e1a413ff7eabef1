#pragma once

#include <QIcon>

class QWidget;

namespace widgets {

// A "×" in the widget's button text colour, at the sizes a button shows it
// (and their high-DPI doubles). Drawn, not read: the style's own icons are
// files whose reading loads every image plugin, a good part of the start.
QIcon crossIcon(const QWidget &widget);

}  // namespace widgets
