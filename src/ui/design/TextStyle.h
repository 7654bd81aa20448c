#pragma once

#include <QFont>

namespace orvanta::ui {

// The named text styles of the design, from small to large. Their sizes keep the design's
// proportions (body 13, callout 12, subheadline 11, caption 10, title 2 17) relative to the
// application font, which stands for body, so the desktop's font choice and size carry through;
// on a desktop whose font would make a caption smaller than 8 points, all of them grow alike
// until it is 8.
enum class TextStyle { caption2, caption, subheadline, callout, body, headline, title2 };

// The font of a text style in the given weight; headline is semibold unless a weight is given.
QFont textFont(TextStyle style);
QFont textFont(TextStyle style, QFont::Weight weight);
// The same size in the desktop's fixed-width family.
QFont monospacedFont(TextStyle style);
// An explicit size in points of the design, scaled like the styles, e.g. an 11-point console.
QFont systemFont(qreal points, QFont::Weight weight = QFont::Normal);
QFont monospacedSystemFont(qreal points);

}  // namespace orvanta::ui
