#pragma once

#include "ui/design/GlassSurface.h"

#include <QString>

class QHBoxLayout;
class QVBoxLayout;

namespace orvanta::ui {

class Label;
class SymbolView;

// A titled card on a glass panel (corner radius 16, padding 16): a header row of the title
// (subheadline, semibold, secondary; after its symbol when one is given) with an optional
// trailing widget at the right end, then the content, 12 below.
class SectionCard : public GlassSurface {
    Q_OBJECT
public:
    explicit SectionCard(const QString& title, const QString& symbol = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // Put at the right end of the header; the card takes ownership.
    void setTrailing(QWidget* trailing);
    QWidget* trailing() const { return trailing_; }
    // Where the card's body goes.
    QVBoxLayout* contentLayout() const { return content_; }
    // Shows or hides the body (the header stays), e.g. a collapsed log.
    void setContentVisible(bool visible);
    bool isContentVisible() const { return contentVisible_; }

private:
    QVBoxLayout* column_;
    QHBoxLayout* header_;
    QVBoxLayout* content_;
    QWidget* contentHolder_;
    Label* title_;
    SymbolView* symbol_ = nullptr;
    QWidget* trailing_ = nullptr;
    bool contentVisible_ = true;
};

}  // namespace orvanta::ui
