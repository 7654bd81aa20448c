#include "ui/design/BannerButton.h"

#include "ui/design/ButtonChrome.h"
#include "ui/design/Label.h"
#include "ui/design/SymbolView.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace orvanta::ui {

BannerButton::BannerButton(Arrangement arrangement, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent),
      headline_(new Label({}, TextStyle::callout, ColorName::primary)),
      detail_(new Label({}, arrangement == Arrangement::row ? TextStyle::callout : TextStyle::caption,
                        ColorName::secondary)) {
    ButtonChrome::prepare(*this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    headline_->setTextStyle(TextStyle::callout, QFont::Medium);
    headline_->setElided(true);
    detail_->setElided(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    const int lineHeight = headline_->fontMetrics().height();
    if (arrangement == Arrangement::row) {
        row->addWidget(new SymbolView(symbol, lineHeight, ColorName::accent));
        row->addWidget(headline_);
        detail_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        row->addWidget(detail_);
        row->addStretch(1);
        const int captionHeight = QFontMetrics(textFont(TextStyle::caption, QFont::DemiBold)).height();
        row->addWidget(new SymbolView(QStringLiteral("chevron.right"), captionHeight, ColorName::secondary));
    } else {
        row->addWidget(new SymbolView(symbol, 18, ColorName::accent), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(headline_);
        texts->addWidget(detail_);
        row->addLayout(texts, 1);
    }
    for (QWidget* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BannerButton::setHeadline(const QString& text) {
    headline_->setText(text);
    setAccessibleName(text);
}

QString BannerButton::headline() const { return headline_->text(); }

void BannerButton::setDetail(const QString& text) { detail_->setText(text); }

QString BannerButton::detail() const { return detail_->text(); }

void BannerButton::setTint(std::optional<ColorName> tint) {
    tint_ = tint;
    update();
}

QSize BannerButton::sizeHint() const { return layout()->sizeHint(); }

QSize BannerButton::minimumSizeHint() const { return {0, layout()->minimumSize().height()}; }

void BannerButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QPainterPath area;
    area.addRect(QRectF(rect()));
    if (tint_) painter.fillRect(rect(), withOpacity(designFill(*tint_, palette()), 0.12));
    ButtonChrome::paintVeil(painter, area, *this);
    ButtonChrome::paintFocusRing(painter, area, *this);
}

}  // namespace orvanta::ui
