#include "ui/mainwindow/UpdateAvailableBanner.h"

#include "ui/design/Colors.h"
#include "ui/design/Label.h"
#include "ui/design/SymbolView.h"

#include <QBoxLayout>
#include <QPainter>

namespace orvanta::ui {

UpdateAvailableBanner::UpdateAvailableBanner(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    headline_ = new Label({}, TextStyle::callout, ColorName::primary);
    headline_->setTextStyle(TextStyle::callout, QFont::Medium);
    headline_->setElided(true);
    auto* download = new Label(QStringLiteral("Click to download"), TextStyle::callout, ColorName::secondary);
    download->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    const int symbolSize = headline_->fontMetrics().height();
    row->addWidget(new SymbolView(QStringLiteral("arrow.down.circle.fill"), symbolSize, ColorName::accent));
    row->addWidget(headline_, 0);
    row->addWidget(download);
    row->addStretch(1);
    auto* chevron = new SymbolView(QStringLiteral("chevron.right"), symbolSize - 2, ColorName::secondary);
    row->addWidget(chevron);
    // Clicks land on the button, not the labels.
    for (QWidget* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void UpdateAvailableBanner::setUpdate(const UpdateChecker::Update& update) {
    headline_->setText(QStringLiteral("Orvanta ") + QString::fromStdString(update.version) +
                       QStringLiteral(" is available"));
}

QString UpdateAvailableBanner::headline() const { return headline_->text(); }

QSize UpdateAvailableBanner::sizeHint() const { return layout()->sizeHint(); }

QSize UpdateAvailableBanner::minimumSizeHint() const { return {0, layout()->minimumSize().height()}; }

void UpdateAvailableBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal opacity = isDown() ? 0.20 : (underMouse() ? 0.16 : 0.12);
    painter.fillRect(rect(), withOpacity(designColor(ColorName::accent, palette()), opacity));
    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(designColor(ColorName::accent, palette()), 0.7), 2));
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

}  // namespace orvanta::ui
