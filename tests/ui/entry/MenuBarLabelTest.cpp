#include "ui/entry/MenuBarLabel.h"

#include "support/UiTest.h"
#include "ui/design/Colors.h"
#include "ui/entry/MenuBarExtra.h"
#include "ui/models/CoordinatorModel.h"
#include "ui/models/StatusPresentation.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <map>

namespace orvanta::ui {
namespace {

using test::UiTest;

constexpr int size = 48;  // twice the design's canvas
constexpr qreal scale = size / MenuBarLabel::canvasSize;

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
}

QRect scaled(const QRectF& rect) { return QRectF(rect.topLeft() * scale, rect.size() * scale).toRect(); }

// The colour (without its opacity) that most of the symbol's painted pixels have, the dot's
// corner aside.
QColor dominantSymbolColor(const QImage& image) {
    std::map<QRgb, int> counts;
    const QRect symbol = scaled(MenuBarLabel::symbolRect());
    const QRect dot = scaled(MenuBarLabel::dotRect()).adjusted(-2, -2, 2, 2);
    for (int y = symbol.top(); y <= symbol.bottom(); ++y)
        for (int x = symbol.left(); x <= symbol.right(); ++x)
            if (const QColor pixel = image.pixelColor(x, y); pixel.alpha() > 60 && !dot.contains(x, y))
                ++counts[pixel.rgb()];
    if (counts.empty()) return {};
    return QColor(
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
}

class MenuBarLabelTest : public UiTest {};

TEST_F(MenuBarLabelTest, DrawsTheStatusSymbolInItsColourAndTheBlueDotOnlyWhileAnUpdateIsKnown) {
    const QPoint dotCentre = (MenuBarLabel::dotRect().center() * scale).toPoint();
    const QColor blue(10, 132, 255);
    for (const BridgeStatus& status :
         {BridgeStatus::off(), BridgeStatus::pairing(), BridgeStatus::on(), BridgeStatus::error("Port ping failed.")}) {
        for (const bool hasUpdate : {false, true}) {
            SCOPED_TRACE(toString(status) + (hasUpdate ? " with update" : ""));
            const QImage image = MenuBarLabel(status, hasUpdate).pixmap(size).toImage();
            EXPECT_TRUE(near(dominantSymbolColor(image), MenuBarLabel::symbolColor(status)))
                << dominantSymbolColor(image).name().toStdString() << " vs "
                << MenuBarLabel::symbolColor(status).name().toStdString();
            if (hasUpdate) {
                EXPECT_TRUE(near(image.pixelColor(dotCentre), blue));
                EXPECT_EQ(image.pixelColor(dotCentre).alpha(), 255);
            } else {
                EXPECT_EQ(image.pixelColor(dotCentre).alpha(), 0);
            }
        }
    }
    // The dot hangs off the symbol's top-trailing corner, inside the picture.
    EXPECT_EQ(MenuBarLabel::dotRect(),
              QRectF(MenuBarLabel::symbolRect().right() - 1, MenuBarLabel::symbolRect().top() - 3, 6, 6));
    EXPECT_TRUE(QRectF(0, 0, MenuBarLabel::canvasSize, MenuBarLabel::canvasSize).contains(MenuBarLabel::dotRect()));
}

TEST_F(MenuBarLabelTest, ReadsAtPanelSizeOnLightAndDarkPanels) {
    constexpr int panelSize = 22;
    for (const BridgeStatus& status :
         {BridgeStatus::off(), BridgeStatus::pairing(), BridgeStatus::on(), BridgeStatus::error("Port ping failed.")}) {
        for (const QColor panel : {QColor(246, 245, 244), QColor(36, 36, 36)}) {
            SCOPED_TRACE(toString(status) + " on " + panel.name().toStdString());
            QImage image(panelSize, panelSize, QImage::Format_RGB32);
            image.fill(panel);
            {
                QPainter painter(&image);
                painter.drawPixmap(0, 0, MenuBarLabel(status, false).pixmap(panelSize));
            }
            // The pixels that stand out from the panel as a symbol must (3:1), and how far
            // they reach: the symbol fills most of the square.
            int standing = 0;
            QRect reach;
            for (int y = 0; y < panelSize; ++y)
                for (int x = 0; x < panelSize; ++x)
                    if (contrastRatio(image.pixelColor(x, y), panel) >= 3.0) {
                        ++standing;
                        reach |= QRect(x, y, 1, 1);
                    }
            EXPECT_GE(standing, 60);
            EXPECT_GE(std::max(reach.width(), reach.height()), 16);
        }
    }
}

TEST_F(MenuBarLabelTest, TheTrayRedrawsOnlyWhenTheOverallStatusOrTheUpdateChanges) {
    MenuBarExtra extra(*model, *updates);
    QSignalSpy redraws(&extra, &MenuBarExtra::labelChanged);
    EXPECT_EQ(extra.label(), MenuBarLabel(BridgeStatus::off(), false));
    EXPECT_EQ(extra.trayIcon().toolTip(), "Orvanta\nOff");

    // A change that leaves the overall status as it was draws nothing.
    coordinator->storedProfiles.push_back(profile("iPhone", "iphone.local."));
    publish();
    EXPECT_EQ(redraws.count(), 0);

    coordinator->statuses["iphone.local.#tailscale"] = BridgeStatus::on();
    publish();
    EXPECT_EQ(redraws.count(), 1);
    EXPECT_EQ(extra.label(), MenuBarLabel(BridgeStatus::on(), false));
    EXPECT_EQ(extra.trayIcon().toolTip(), "Orvanta\nBridge active");

    updates->update = UpdateChecker::Update{"9.9.9", "https://example.org/d", "https://example.org/n"};
    updates->publish();
    settle();
    EXPECT_EQ(redraws.count(), 2);
    EXPECT_EQ(extra.label(), MenuBarLabel(BridgeStatus::on(), true));
    const QImage icon = extra.trayIcon().icon().pixmap(size).toImage();
    EXPECT_TRUE(
        near(icon.pixelColor((MenuBarLabel::dotRect().center() * scale).toPoint()), designColor(ColorName::blue)));

    updates->publish();  // nothing new
    settle();
    EXPECT_EQ(redraws.count(), 2);
}

}  // namespace
}  // namespace orvanta::ui
