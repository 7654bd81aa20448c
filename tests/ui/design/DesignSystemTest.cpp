#include "ui/models/StatusPresentation.h"

#include "support/UiTest.h"
#include "ui/design/BannerButton.h"
#include "ui/design/ButtonChrome.h"
#include "ui/design/Colors.h"
#include "ui/design/EmptyStateView.h"
#include "ui/design/Label.h"
#include "ui/design/LogConsole.h"
#include "ui/design/PlainText.h"
#include "ui/design/PushButton.h"
#include "ui/design/StatusBadge.h"
#include "ui/design/SymbolDrawing.h"
#include "ui/design/Symbols.h"
#include "ui/design/TextStyle.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

using namespace orvanta;
using namespace orvanta::ui;

namespace {

class DesignSystemTest : public test::UiTest {};

TEST_F(DesignSystemTest, StatusPresentationTable) {
    struct Row {
        BridgeStatus status;
        QString text;
        ColorName color;
        QString symbol;
    };
    const std::vector<Row> table{
        {BridgeStatus::off(), "Off", ColorName::secondary, "antenna.radiowaves.left.and.right.slash"},
        {BridgeStatus::pairing(), QString::fromUtf8("Pairing\u2026"), ColorName::orange,
         "antenna.radiowaves.left.and.right"},
        {BridgeStatus::on(), "Bridge active", ColorName::green, "antenna.radiowaves.left.and.right"},
        {BridgeStatus::error("Port ping failed."), "Error: Port ping failed.", ColorName::red,
         "exclamationmark.triangle.fill"},
        {BridgeStatus::error(""), "Error: ", ColorName::red, "exclamationmark.triangle.fill"},
    };
    for (const auto& row : table) {
        const auto look = StatusPresentation::of(row.status);
        EXPECT_EQ(look.text, row.text) << row.status;
        EXPECT_EQ(look.color, row.color) << row.status;
        EXPECT_EQ(look.symbol, row.symbol) << row.status;
        EXPECT_EQ(statusSymbolName(row.status), row.symbol);
        EXPECT_TRUE(Symbols::isKnown(look.symbol));
        EXPECT_EQ(StatusBadge(StatusPresentation::of(row.status)).text(), row.text);
    }
    // One ellipsis character, not three dots.
    EXPECT_EQ(StatusPresentation::of(BridgeStatus::pairing()).text.size(), 8);
}

TEST_F(DesignSystemTest, DarkModeFollowsThePaletteWindowLightness) {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, Qt::white);
    QPalette light;
    light.setColor(QPalette::Window, QColor(236, 236, 236));
    light.setColor(QPalette::WindowText, Qt::black);

    EXPECT_TRUE(isDarkPalette(dark));
    EXPECT_FALSE(isDarkPalette(light));
    EXPECT_EQ(windowFill(dark), QColor(30, 30, 30));
    EXPECT_EQ(windowFill(dark).alpha(), 255);
    EXPECT_EQ(windowFill(light), QColor(236, 236, 236));
    // The named colours have a variant per mode; the accent is the highlight.
    EXPECT_NE(designColor(ColorName::orange, dark), designColor(ColorName::orange, light));
    light.setColor(QPalette::Highlight, QColor(1, 2, 3));
    EXPECT_EQ(designColor(ColorName::accent, light), QColor(1, 2, 3));
    EXPECT_LT(designColor(ColorName::tertiary, light).alphaF(), designColor(ColorName::secondary, light).alphaF());
}

TEST_F(DesignSystemTest, EverySymbolHasADrawnShape) {
    for (const QString& name : Symbols::names()) {
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ASSERT_TRUE(SymbolDrawing::paint(painter, QRectF(0, 0, 24, 24), name, Qt::black)) << name.toStdString();
        painter.end();
        int inked = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) inked += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(inked, 10) << name.toStdString();
        EXPECT_FALSE(Symbols::pixmap(name, 16, Qt::red).isNull());
    }
    EXPECT_FALSE(Symbols::isKnown("no.such.symbol"));
}

TEST_F(DesignSystemTest, EmptyStateShowsItsButtonOnlyWithTitleAndAction) {
    int runs = 0;
    EmptyStateView both("plus", "Title", QString("Message"), QString("Add Device\u2026"), [&] { ++runs; });
    ASSERT_NE(both.actionButton(), nullptr);
    EXPECT_EQ(both.actionButton()->text(), QString::fromUtf8("Add Device\u2026"));
    both.actionButton()->click();
    EXPECT_EQ(runs, 1);

    EXPECT_EQ(EmptyStateView("plus", "Title", QString("Message"), QString("Add"), nullptr).actionButton(), nullptr);
    EXPECT_EQ(EmptyStateView("plus", "Title", QString("Message"), std::nullopt, [] {}).actionButton(), nullptr);

    EmptyStateView bare("sidebar.left", "Select a device");
    EXPECT_TRUE(bare.message().isEmpty());
    EXPECT_EQ(bare.findChildren<Label*>().size(), 1) << "no message line and no gap for it";
}

TEST_F(DesignSystemTest, LogConsoleRowsPlaceholderAndScrollPosition) {
    LogConsole console(100);
    console.resize(300, 120);
    console.show();
    EXPECT_TRUE(console.isShowingPlaceholder());
    EXPECT_EQ(console.findChild<Label*>()->text(), "No logs yet.");
    EXPECT_EQ(console.findChild<Label*>()->color(), ColorName::tertiary);

    console.setLines({"Bridge is successful.", "Bridge is successful."});
    EXPECT_FALSE(console.isShowingPlaceholder());
    EXPECT_EQ(console.rowCount(), 2) << "equal lines are separate rows";
    settle();
    EXPECT_FALSE(console.textView()->verticalScrollBar()->isVisible()) << "no scroll bar while all lines show";

    QStringList many;
    for (int i = 0; i < 60; ++i) many << QString("line %1").arg(i);
    console.setLines(many);
    settle();
    QScrollBar* bar = console.textView()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_TRUE(bar->isVisible()) << "a scroll bar once there is more to read";
    EXPECT_EQ(bar->value(), 0) << "opens at the first line";
    bar->setValue(bar->maximum() / 2);
    const int reading = bar->value();
    many << "newest";
    console.setLines(many);  // appended
    EXPECT_EQ(bar->value(), reading);
    many.removeFirst();
    console.setLines(many);  // oldest dropped: rebuilt
    EXPECT_EQ(bar->value(), reading);
    EXPECT_EQ(console.rowCount(), 60);

    console.setLines({});
    EXPECT_TRUE(console.isShowingPlaceholder());
}

TEST_F(DesignSystemTest, LabelsShowOutsideTextAsPlainTextAndElide) {
    Label label("<img src=x><b>Phone</b>");
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    label.setElided(true);
    label.resize(60, 20);
    EXPECT_TRUE(label.displayedText().endsWith(QChar(0x2026)));
    EXPECT_LT(label.minimumSizeHint().width(), 30) << "a long name never widens its window";
}

TEST_F(DesignSystemTest, OutsideTextInATooltipReadsBackLiterally) {
    const QString name = "<img src=x> <b>Phone</b> & co";
    const QString tip = plainTextToolTip(name);
    ASSERT_TRUE(Qt::mightBeRichText(tip));
    QTextDocument document;
    document.setHtml(tip);
    EXPECT_EQ(document.toPlainText(), name);
    EXPECT_TRUE(plainTextToolTip("").isEmpty());
    EXPECT_EQ(StatusBadge(StatusPresentation::of(BridgeStatus::error("<b>x</b>"))).toolTip(),
              plainTextToolTip("Error: <b>x</b>"));
}

TEST_F(DesignSystemTest, LabelsFollowASwitchBetweenLightAndDark) {
    QPalette light;
    light.setColor(QPalette::Window, QColor(236, 236, 236));
    light.setColor(QPalette::WindowText, Qt::black);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(light);
    Label label("Off", TextStyle::caption, ColorName::orange);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), designColor(ColorName::orange, light));
    QApplication::setPalette(dark);
    settle();
    EXPECT_EQ(label.palette().color(QPalette::WindowText), designColor(ColorName::orange, dark));
}

QPalette paletteOf(QColor window, QColor text, QColor highlight) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Highlight, highlight);
    return palette;
}

TEST_F(DesignSystemTest, TextColoursReadOnTheWindowCardsAndTheirOwnCapsulesInBothModes) {
    const std::vector<std::pair<const char*, QPalette>> palettes{
        {"light", paletteOf(QColor(236, 236, 236), Qt::black, QColor(0, 122, 255))},
        {"dark", paletteOf(QColor(40, 40, 40), QColor(235, 235, 235), QColor(10, 132, 255))},
        // A pale highlight, as a desktop may choose: text in it is darkened until it reads.
        {"light, pale accent", paletteOf(QColor(236, 236, 236), Qt::black, QColor(120, 200, 255))},
    };
    for (const auto& [mode, palette] : palettes) {
        const QColor window = windowFill(palette);
        const QColor card = composited(glassMaterial(palette), window);
        for (ColorName name : {ColorName::primary, ColorName::secondary, ColorName::tertiary, ColorName::accentText,
                               ColorName::orange, ColorName::green, ColorName::red}) {
            for (const QColor& surface : {window, card}) {
                const QColor text = composited(designColor(name, palette), surface);
                EXPECT_GE(contrastRatio(text, surface), 4.5) << mode << " colour " << static_cast<int>(name);
            }
        }
        // A status badge: its text on a capsule of its own fill at 12 %.
        for (ColorName name : {ColorName::orange, ColorName::green, ColorName::red}) {
            const QColor capsule = composited(withOpacity(designFill(name, palette), 0.12), card);
            EXPECT_GE(contrastRatio(designColor(name, palette), capsule), 4.5) << mode << " badge " << int(name);
        }
        EXPECT_GE(contrastRatio(Qt::white, prominentFill(palette)), 4.5) << mode << ": white on a filled button";
    }
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::black, Qt::white), 21.0);
}

TEST_F(DesignSystemTest, TextSizesKeepTheirRelationsWithNoTextBelowEightPoints) {
    const QFont original = QApplication::font();
    for (const qreal desktop : {7.0, 9.0, 10.0, 13.0}) {
        QFont font = original;
        font.setPointSizeF(desktop);
        QApplication::setFont(font);
        const qreal body = textFont(TextStyle::body).pointSizeF();
        EXPECT_GE(textFont(TextStyle::caption).pointSizeF(), 8.0) << desktop;
        EXPECT_GE(textFont(TextStyle::caption2).pointSizeF(), 8.0) << desktop;
        EXPECT_NEAR(textFont(TextStyle::caption).pointSizeF() / body, 10.0 / 13.0, 0.01) << desktop;
        EXPECT_NEAR(textFont(TextStyle::callout).pointSizeF() / body, 12.0 / 13.0, 0.01) << desktop;
        EXPECT_NEAR(textFont(TextStyle::title2).pointSizeF() / body, 17.0 / 13.0, 0.01) << desktop;
        EXPECT_GE(monospacedSystemFont(11).pointSizeF(), 8.0) << desktop;
        // A desktop font large enough for 8-point captions is body as it stands.
        if (desktop >= 10.4) {
            EXPECT_DOUBLE_EQ(body, desktop);
        }
    }
    QApplication::setFont(original);
}

TEST_F(DesignSystemTest, AStatusBadgeWrapsALongErrorInsteadOfCuttingItShort) {
    StatusBadge badge(StatusPresentation::of(
        BridgeStatus::error("phone.local is still live on the local network; switch Wi-Fi off on the "
                            "phone or wait until it has left.")));
    const int oneLine = badge.sizeHint().height();
    EXPECT_TRUE(badge.hasHeightForWidth());
    EXPECT_EQ(badge.heightForWidth(badge.sizeHint().width()), oneLine);
    EXPECT_GE(badge.heightForWidth(150), 3 * (oneLine - 8)) << "three lines or more at 150 pixels";
    // A short status is one line and no wider than its text.
    StatusBadge off(StatusPresentation::of(BridgeStatus::off()));
    EXPECT_EQ(off.heightForWidth(400), off.sizeHint().height());
    EXPECT_LT(off.sizeHint().width(), 80);
}

}  // namespace

namespace {

TEST_F(DesignSystemTest, ABannersDetailIsDrawnInTheSecondaryColourInsideItsButton) {
    for (const auto arrangement : {BannerButton::Arrangement::row, BannerButton::Arrangement::stacked}) {
        BannerButton banner(arrangement, "arrow.down.circle.fill");
        banner.setHeadline("Orvanta 1.4.0 is available");
        banner.setDetail("Click to download");
        auto* detail =
            test::findWidget<Label>(&banner, [](Label* label) { return label->text() == "Click to download"; });
        ASSERT_NE(detail, nullptr);
        // What a label paints with: a button's children would otherwise take its ButtonText.
        EXPECT_EQ(detail->palette().color(detail->foregroundRole()), designColor(ColorName::secondary));
        auto* headline =
            test::findWidget<Label>(&banner, [](Label* label) { return label->text().endsWith("available"); });
        ASSERT_NE(headline, nullptr);
        EXPECT_EQ(headline->palette().color(headline->foregroundRole()), designColor(ColorName::primary));
    }
}

}  // namespace

namespace {

TEST_F(DesignSystemTest, ALogConsoleFilledBeforeItIsShownOpensAtTheFirstLine) {
    LogConsole console(90);
    console.resize(300, 110);
    QStringList lines;
    for (int i = 0; i < 25; ++i) lines << QString("line %1").arg(i);
    console.setLines(lines);
    console.show();
    settle();
    EXPECT_EQ(console.textView()->verticalScrollBar()->value(), 0);
}

}  // namespace

namespace {

TEST_F(DesignSystemTest, AButtonShowsItsFocusRingOnlyOnceTheKeyboardMovedTheFocus) {
    QWidget window;
    auto* first = new PushButton("First", PushButton::Style::bordered, PushButton::Size::regular, &window);
    auto* second = new PushButton("Second", PushButton::Style::bordered, PushButton::Size::regular, &window);
    second->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(processUntil([&] { return window.isActiveWindow(); }));
    first->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(first->hasFocus());
    EXPECT_FALSE(ButtonChrome::showsFocus(*first)) << "a window that just opened shows no ring";
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    EXPECT_TRUE(ButtonChrome::showsFocus(*second));
    EXPECT_FALSE(ButtonChrome::showsFocus(*first));
}

}  // namespace
