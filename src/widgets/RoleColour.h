#pragma once

#include <QPalette>
#include <QWidget>

namespace widgets {

// One colour of a widget's palette: cheaper at start than a style sheet, and
// the rest of the palette (a dark desktop's, say) stays.
inline void setRoleColour(QWidget &widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget.palette();
    palette.setColor(role, colour);
    widget.setPalette(palette);
}

}  // namespace widgets
