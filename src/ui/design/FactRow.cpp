#include "ui/design/FactRow.h"

#include "ui/design/Label.h"

#include <QBoxLayout>

namespace orvanta::ui {

FactRow::FactRow(const QString& label, const QString& value, bool monospaced, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    label_ = new Label(label, TextStyle::callout, ColorName::secondary);
    label_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    value_ = new Label(value, TextStyle::callout, ColorName::primary);
    if (monospaced)
        value_->setMonospaced(TextStyle::callout);
    else
        value_->setTextStyle(TextStyle::callout, QFont::Medium);
    value_->setWordWrap(true);
    value_->setSelectable(true);
    value_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // A long host or name wraps instead of widening the window.
    value_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    value_->setMinimumWidth(40);
    row->addWidget(label_, 0, Qt::AlignTop);
    row->addWidget(value_, 1);
}

void FactRow::setValue(const QString& value) {
    if (value_->text() != value) value_->setText(value);
}

QString FactRow::value() const { return value_->text(); }

QString FactRow::label() const { return label_->text(); }

}  // namespace orvanta::ui
