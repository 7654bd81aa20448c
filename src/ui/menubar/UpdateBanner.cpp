#include "ui/menubar/UpdateBanner.h"

#include "ui/design/Colors.h"
#include "ui/design/Label.h"
#include "ui/design/SymbolView.h"

#include <QBoxLayout>
#include <QPainter>

namespace orvanta::ui {

UpdateBanner::UpdateBanner(QWidget* parent) : QAbstractButton(parent), headline_(new Label({}, TextStyle::callout)) {
    setObjectName(QStringLiteral("updateBanner"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    headline_->setTextStyle(TextStyle::callout, QFont::Medium);
    headline_->setElided(true);
    row->addWidget(new SymbolView(QStringLiteral("arrow.down.circle.fill"), 18, ColorName::accent), 0,
                   Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(headline_);
    texts->addWidget(new Label(QStringLiteral("Click to download"), TextStyle::caption, ColorName::secondary));
    row->addLayout(texts, 1);
    // The labels leave clicks to the button.
    for (auto* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void UpdateBanner::setUpdate(const UpdateChecker::Update& update) {
    headline_->setText(QStringLiteral("Version ") + QString::fromStdString(update.version) +
                       QStringLiteral(" is available"));
    setAccessibleName(headline_->text());
}

QString UpdateBanner::headline() const { return headline_->text(); }

void UpdateBanner::paintEvent(QPaintEvent*) {
    if (!hovered_ && !isDown() && !hasFocus()) return;
    // No chrome of its own: a faint veil under the pointer, darker while pressed.
    QPainter painter(this);
    const int alpha = isDown() ? 36 : 16;
    painter.fillRect(rect(), isDarkPalette(palette()) ? QColor(255, 255, 255, alpha) : QColor(0, 0, 0, alpha));
}

void UpdateBanner::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void UpdateBanner::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace orvanta::ui
