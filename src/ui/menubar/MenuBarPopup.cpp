#include "ui/menubar/MenuBarPopup.h"

#include "ui/design/Colors.h"

#include <QBoxLayout>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace orvanta::ui {
namespace {

// Between the icon and the popup.
constexpr int gap = 4;
// A click on the tray icon while the popup is open first closes it as a click outside;
// the activation that follows within this time is that same click, not a new open.
constexpr qint64 sameClickMilliseconds = 300;

}  // namespace

MenuBarPopup::MenuBarPopup(CoordinatorModel& model, UpdateModel& updates, DesktopServices& desktop,
                           MenuBarView::Actions actions, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint),
      view_(new MenuBarView(model, updates, desktop, std::move(actions))) {
    setObjectName(QStringLiteral("menuBarPopup"));
    setWindowTitle(QStringLiteral("Orvanta"));
    auto* layout = new QVBoxLayout(this);
    // A hairline around the content: a frameless window gets no edge of its own.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(view_);
    connect(view_, &MenuBarView::dismissRequested, this, &QWidget::hide);
}

QPoint MenuBarPopup::placement(const QSize& popup, const QRect& anchor, const QPoint& cursor, const QRect& available) {
    QPoint origin;
    if (anchor.isValid() && !anchor.isEmpty()) {
        origin = QPoint(anchor.x() + anchor.width() / 2 - popup.width() / 2, anchor.bottom() + 1 + gap);
        if (origin.y() + popup.height() > available.bottom() + 1) origin.setY(anchor.top() - gap - popup.height());
    } else {
        origin = QPoint(cursor.x() - popup.width() / 2, cursor.y() + gap);
        if (origin.y() + popup.height() > available.bottom() + 1) origin.setY(cursor.y() - gap - popup.height());
    }
    origin.setX(
        std::clamp(origin.x(), available.left(), std::max(available.left(), available.right() + 1 - popup.width())));
    origin.setY(
        std::clamp(origin.y(), available.top(), std::max(available.top(), available.bottom() + 1 - popup.height())));
    return origin;
}

void MenuBarPopup::toggle(const QRect& anchor) {
    if (isVisible()) {
        hide();
        return;
    }
    if (sinceHidden_.isValid() && sinceHidden_.elapsed() < sameClickMilliseconds) return;

    adjustSize();
    const QPoint cursor = QCursor::pos();
    const QPoint reference = anchor.isValid() && !anchor.isEmpty() ? anchor.center() : cursor;
    QScreen* screen = QGuiApplication::screenAt(reference);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size());
    move(placement(size(), anchor, cursor, available));
    show();
    raise();
    activateWindow();
}

void MenuBarPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor text = palette().color(QPalette::WindowText);
    painter.fillRect(rect(), withOpacity(text, isDarkPalette(palette()) ? 0.28 : 0.22));
}

void MenuBarPopup::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    sinceHidden_.start();
}

}  // namespace orvanta::ui
