// The design system's pieces side by side, and every symbol from the theme and drawn.
#include "screenshots/Scene.h"

#include "ui/design/EmptyStateView.h"
#include "ui/design/FactRow.h"
#include "ui/design/GlassBackdrop.h"
#include "ui/design/GlassButton.h"
#include "ui/design/Label.h"
#include "ui/design/LogConsole.h"
#include "ui/design/PlainButton.h"
#include "ui/design/PushButton.h"
#include "ui/design/SectionCard.h"
#include "ui/design/StatusBadge.h"
#include "ui/design/StatusDot.h"
#include "ui/design/Switch.h"
#include "ui/design/SymbolView.h"
#include "ui/design/Symbols.h"
#include "ui/models/StatusPresentation.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QPainter>
#include "ui/design/Divider.h"

namespace orvanta::screenshots {
namespace {

using namespace orvanta::ui;

const std::vector<BridgeStatus> everyStatus{BridgeStatus::off(), BridgeStatus::pairing(), BridgeStatus::on(),
                                            BridgeStatus::error("Could not read local IP (en0)")};

QWidget* gallery(SceneContext&) {
    auto* backdrop = new GlassBackdrop;
    auto* grid = new QGridLayout(backdrop);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(16);

    auto* statuses = new SectionCard(QStringLiteral("Status"), QStringLiteral("antenna.radiowaves.left.and.right"));
    for (const auto& status : everyStatus) {
        auto* row = new QHBoxLayout;
        row->addWidget(new StatusDot(StatusPresentation::of(status), 8));
        row->addWidget(new StatusBadge(StatusPresentation::of(status)));
        row->addStretch(1);
        statuses->contentLayout()->addLayout(row);
    }
    statuses->contentLayout()->addWidget(new StatusBadge(StatusPresentation::of(BridgeStatus::error(""))));
    grid->addWidget(statuses, 0, 0, Qt::AlignTop);

    auto* facts = new SectionCard(QStringLiteral("Bonjour"), QStringLiteral("wifi"));
    facts->contentLayout()->addWidget(
        new FactRow(QStringLiteral("Service name"), QStringLiteral("Rilo's iPhone"), true));
    facts->contentLayout()->addWidget(new Divider);
    facts->contentLayout()->addWidget(new FactRow(
        QStringLiteral("Host"), QStringLiteral("a-very-long-bonjour-host-name-that-wraps-over-lines.local"), true));
    facts->contentLayout()->addWidget(new FactRow(QStringLiteral("Medium value"), QStringLiteral("Tailscale"), false));
    auto* scan = new GlassButton(SurfaceShape::capsule(), QStringLiteral("stethoscope"),
                                 QStringLiteral("Scan port (probe device)"));
    scan->setPadding(8, 5);
    facts->contentLayout()->addWidget(scan, 0, Qt::AlignLeft);
    grid->addWidget(facts, 0, 1, Qt::AlignTop);

    auto* controls = new SectionCard(QStringLiteral("Controls"));
    auto* trailing = new QWidget;
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(8);
    auto* trash = new PlainButton(QStringLiteral("trash"));
    trash->setColor(ColorName::secondary);
    auto* chevron = new PlainButton(QStringLiteral("chevron.down"));
    chevron->setColor(ColorName::secondary);
    chevron->setSymbolRotation(-90);
    trailingRow->addWidget(trash);
    trailingRow->addWidget(chevron);
    controls->setTrailing(trailing);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new PushButton(QStringLiteral("Bordered")));
    auto* destructive = new PushButton(QStringLiteral("Delete Device"));
    destructive->setRole(PushButton::Role::destructive);
    buttons->addWidget(destructive);
    buttons->addWidget(new PushButton(QStringLiteral("Prominent"), PushButton::Style::prominent));
    buttons->addStretch(1);
    controls->contentLayout()->addLayout(buttons);
    auto* switches = new QHBoxLayout;
    auto* on = new Switch;
    on->setChecked(true);
    switches->addWidget(on);
    switches->addWidget(new Switch);
    auto* plus = new GlassButton(SurfaceShape::circle(), QStringLiteral("plus"));
    plus->setFixedButtonSize(QSize(24, 24));
    plus->setSymbolSize(12);
    switches->addWidget(plus);
    auto* refresh = new PlainButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Refresh"));
    refresh->setTextStyle(TextStyle::caption);
    switches->addWidget(refresh);
    switches->addStretch(1);
    controls->contentLayout()->addLayout(switches);
    grid->addWidget(controls, 1, 0, Qt::AlignTop);

    auto* log = new SectionCard(QStringLiteral("Log"));
    auto* console = new LogConsole(120);
    console->setLines({QStringLiteral("Bridging to \u201cRilo's iPhone\u201d"), QStringLiteral("Bridge is successful."),
                       QStringLiteral("Bridge is successful."),
                       QStringLiteral("Connection error: a long line that is longer than the console is wide, so it "
                                      "wraps onto a second row of text.")});
    log->contentLayout()->addWidget(console);
    log->contentLayout()->addWidget(new LogConsole(40));
    grid->addWidget(log, 1, 1, Qt::AlignTop);

    auto* empty = new EmptyStateView(QStringLiteral("iphone.and.arrow.forward"), QStringLiteral("No device added yet"),
                                     QStringLiteral("Add an iPhone to bridge it over your mesh network."),
                                     QStringLiteral("Add Device\u2026"), [] {});
    grid->addWidget(empty, 2, 0);
    auto* placeholder = new EmptyStateView(
        QStringLiteral("sidebar.left"), QStringLiteral("Select a device"),
        QStringLiteral("Select a device from the list on the left to see its details, live status, and logs."));
    grid->addWidget(placeholder, 2, 1);
    return backdrop;
}

// Every symbol twice: as the theme draws it, and the drawn stand-in.
class SymbolSheet : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        const QStringList names = Symbols::names();
        const QColor color = palette().color(QPalette::WindowText);
        painter.setFont(textFont(TextStyle::caption));
        for (qsizetype i = 0; i < names.size(); ++i) {
            const int column = static_cast<int>(i % 3);
            const int row = static_cast<int>(i / 3);
            const QRect cell(12 + column * 300, 12 + row * 44, 300, 44);
            Symbols::paint(painter, QRectF(cell.left(), cell.top() + 6, 28, 28), names[i], color);
            Symbols::paintFallback(painter, QRectF(cell.left() + 36, cell.top() + 6, 28, 28), names[i], color);
            painter.setPen(color);
            painter.drawText(cell.adjusted(74, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, names[i]);
        }
    }
};

}  // namespace

ORVANTA_SCENE("design-gallery", QSize(900, 900), gallery);
ORVANTA_SCENE("design-symbols", QSize(924, 470), [](SceneContext&) -> QWidget* { return new SymbolSheet; });

}  // namespace orvanta::screenshots
