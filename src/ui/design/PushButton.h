#pragma once

#include <QPushButton>

namespace orvanta::ui {

// A push button in one of the design's two chromed styles: bordered (a light raised
// rectangle) or prominent (filled with the accent colour), at a small, regular or large
// control size. The destructive role draws a bordered button's text in red. A disabled
// prominent button loses its fill, so it never looks like the one to press.
class PushButton : public QPushButton {
    Q_OBJECT
public:
    enum class Style { bordered, prominent };
    enum class Size { small, regular, large };
    enum class Role { normal, destructive };

    explicit PushButton(const QString& text, Style style = Style::bordered, Size size = Size::regular,
                        QWidget* parent = nullptr);

    void setRole(Role role);
    Role role() const { return role_; }
    Style buttonStyle() const { return style_; }
    // An optional symbol before the text (Symbols.h).
    void setSymbol(const QString& symbol);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int controlHeight() const;
    int horizontalPadding() const;

    Style style_;
    Size size_;
    Role role_ = Role::normal;
    QString symbol_;
};

}  // namespace orvanta::ui
