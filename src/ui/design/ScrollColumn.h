#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace orvanta::ui {

class SurfaceHost;

// A vertical scroll view (indicator shown) around one column, see-through so the window's
// backdrop shows behind it. The column's surfaces cast their shadows onto the column.
class ScrollColumn : public QScrollArea {
    Q_OBJECT
public:
    // The column's spacing and its inset on every side.
    ScrollColumn(int spacing, int inset, QWidget* parent = nullptr);

    QVBoxLayout* column() const { return column_; }
    SurfaceHost* content() const { return content_; }

private:
    SurfaceHost* content_;
    QVBoxLayout* column_;
};

}  // namespace orvanta::ui
