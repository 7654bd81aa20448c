#pragma once

#include "ui/design/Colors.h"

#include <QAbstractButton>

#include <optional>

namespace orvanta::ui {

class Label;
class SymbolView;

// A full-width notice that is one button: a symbol in the accent colour, a headline (callout,
// medium) and a detail in the secondary colour, padded 16 × 8 with 8 between the parts. In a
// row the detail (callout) follows the headline and a chevron (caption, semibold, secondary)
// ends the row; stacked, the detail (caption) stands under the headline. It may lie on a tint
// at 12 %. Its labels leave clicks to it; the veil and the focus ring are the buttons' own.
class BannerButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Arrangement { row, stacked };

    explicit BannerButton(Arrangement arrangement, const QString& symbol, QWidget* parent = nullptr);

    void setHeadline(const QString& text);
    QString headline() const;
    void setDetail(const QString& text);
    QString detail() const;
    void setTint(std::optional<ColorName> tint);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Label* headline_;
    Label* detail_;
    std::optional<ColorName> tint_;
};

}  // namespace orvanta::ui
