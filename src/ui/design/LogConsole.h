#pragma once

#include "ui/design/GlassSurface.h"

#include <QString>
#include <QStringList>

class QTextEdit;

namespace orvanta::ui {

class Label;

// Log lines in a fixed-height scroll view on dark glass (corner radius 10, padding 8): one
// selectable row per line, in the order given (equal lines are separate rows), monospaced 11
// in the secondary colour, wrapping when longer than the console is wide; "No logs yet." in
// the tertiary colour when there are none. It opens at the first line and never scrolls by
// itself: new lines keep the reader's scroll position.
class LogConsole : public GlassSurface {
    Q_OBJECT
public:
    explicit LogConsole(int height = 220, QWidget* parent = nullptr);

    void setLines(const QStringList& lines);
    const QStringList& lines() const { return lines_; }
    // The rows shown: one per line, or none while the placeholder shows.
    int rowCount() const;
    bool isShowingPlaceholder() const;
    QTextEdit* textView() const { return view_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void appendRows(const QStringList& lines);
    void applyColors();

    QTextEdit* view_;
    Label* placeholder_;
    QStringList lines_;
};

}  // namespace orvanta::ui
