#include "ui/design/LogConsole.h"

#include "ui/design/Label.h"
#include "ui/design/ScrollBarStyle.h"
#include "ui/design/TextStyle.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <utility>

namespace orvanta::ui {

namespace {

QTextBlockFormat rowFormat() {
    QTextBlockFormat format;
    format.setBottomMargin(2);
    return format;
}

}  // namespace

LogConsole::LogConsole(int height, QWidget* parent)
    : GlassSurface(SurfaceShape::roundedRect(10), ColorName::black, parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* holder = new QWidget;
    holder->setFixedHeight(height);
    auto* stack = new QStackedLayout(holder);

    view_ = new QTextEdit;
    view_->setReadOnly(true);
    view_->setUndoRedoEnabled(false);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A scroll bar only when there is more to read than the console shows.
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setLineWrapMode(QTextEdit::WidgetWidth);
    view_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view_->setFont(monospacedSystemFont(11));
    view_->document()->setDocumentMargin(0);
    view_->viewport()->setAutoFillBackground(false);
    view_->setAutoFillBackground(false);
    applySlimScrollBar(view_);

    placeholder_ = new Label(QStringLiteral("No logs yet."), TextStyle::body, ColorName::tertiary);
    placeholder_->setFont(monospacedSystemFont(11));
    placeholder_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    stack->addWidget(view_);
    stack->addWidget(placeholder_);
    stack->setCurrentWidget(placeholder_);
    outer->addWidget(holder);
    applyColors();
}

void LogConsole::setLines(const QStringList& lines) {
    if (lines == lines_) return;
    const QStringList before = std::exchange(lines_, lines);
    if (!before.isEmpty() && lines_.size() > before.size() && lines_.mid(0, before.size()) == before) {
        appendRows(lines_.mid(before.size()));
        return;
    }
    rebuild();
}

int LogConsole::rowCount() const { return lines_.isEmpty() ? 0 : view_->document()->blockCount(); }

bool LogConsole::isShowingPlaceholder() const { return lines_.isEmpty(); }

void LogConsole::changeEvent(QEvent* event) {
    GlassSurface::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) applyColors();
}

void LogConsole::rebuild() {
    auto* layout = static_cast<QStackedLayout*>(placeholder_->parentWidget()->layout());
    if (lines_.isEmpty()) {
        view_->clear();
        layout->setCurrentWidget(placeholder_);
        return;
    }
    // Keep the reader where they were: a rebuild (the oldest line dropped, the log cleared
    // and refilled) must not jump to the top or the bottom.
    const int scroll = view_->verticalScrollBar()->value();
    view_->clear();
    QTextCursor cursor(view_->document());
    cursor.setBlockFormat(rowFormat());
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (i > 0) cursor.insertBlock(rowFormat());
        cursor.insertText(lines_[i]);
    }
    layout->setCurrentWidget(view_);
    // The edit's own cursor rode along with the inserted text to the end, and a text edit
    // scrolls to its cursor when first shown: back to the start, so it opens at the first line.
    view_->setTextCursor(QTextCursor(view_->document()));
    view_->verticalScrollBar()->setValue(scroll);
}

void LogConsole::appendRows(const QStringList& lines) {
    const int scroll = view_->verticalScrollBar()->value();
    QTextCursor cursor(view_->document());
    cursor.movePosition(QTextCursor::End);
    for (const QString& line : lines) {
        cursor.insertBlock(rowFormat());
        cursor.insertText(line);
    }
    view_->verticalScrollBar()->setValue(scroll);
}

void LogConsole::applyColors() {
    QPalette palette = view_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, designColor(ColorName::secondary, QGuiApplication::palette()));
    view_->setPalette(palette);
}

}  // namespace orvanta::ui
