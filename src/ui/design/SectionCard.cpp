#include "ui/design/SectionCard.h"

#include "ui/design/Label.h"
#include "ui/design/SymbolView.h"

#include <QBoxLayout>

namespace orvanta::ui {

SectionCard::SectionCard(const QString& title, const QString& symbol, QWidget* parent)
    : GlassSurface(SurfaceShape::roundedRect(16), std::nullopt, parent) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(16, 16, 16, 16);
    column_->setSpacing(12);

    header_ = new QHBoxLayout;
    header_->setContentsMargins(0, 0, 0, 0);
    header_->setSpacing(6);
    title_ = new Label(title, TextStyle::subheadline, ColorName::secondary);
    title_->setTextStyle(TextStyle::subheadline, QFont::DemiBold);
    title_->setElided(true);
    if (!symbol.isEmpty()) {
        symbol_ = new SymbolView(symbol, title_->fontMetrics().height(), ColorName::secondary);
        header_->addWidget(symbol_);
    }
    header_->addWidget(title_, 1);
    column_->addLayout(header_);

    contentHolder_ = new QWidget;
    content_ = new QVBoxLayout(contentHolder_);
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(8);
    column_->addWidget(contentHolder_);
    // A card stretched taller than its content keeps the content at the top.
    column_->addStretch(1);
}

void SectionCard::setTitle(const QString& title) { title_->setText(title); }

QString SectionCard::title() const { return title_->text(); }

void SectionCard::setTrailing(QWidget* trailing) {
    if (trailing_) trailing_->deleteLater();
    trailing_ = trailing;
    if (trailing_) header_->addWidget(trailing_, 0, Qt::AlignVCenter);
}

void SectionCard::setContentVisible(bool visible) {
    contentVisible_ = visible;
    contentHolder_->setVisible(visible);
}

}  // namespace orvanta::ui
