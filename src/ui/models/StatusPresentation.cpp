#include "ui/models/StatusPresentation.h"

#include <QGuiApplication>

namespace orvanta::ui {

StatusLook StatusPresentation::of(const BridgeStatus& status) {
    switch (status.kind()) {
        case BridgeStatus::Case::off:
            return {QStringLiteral("Off"), ColorName::secondary,
                    QStringLiteral("antenna.radiowaves.left.and.right.slash"), false};
        case BridgeStatus::Case::pairing:
            return {QStringLiteral("Pairing\u2026"), ColorName::orange,
                    QStringLiteral("antenna.radiowaves.left.and.right"), true};
        case BridgeStatus::Case::on:
            return {QStringLiteral("Bridge active"), ColorName::green,
                    QStringLiteral("antenna.radiowaves.left.and.right"), true};
        case BridgeStatus::Case::error:
            return {QStringLiteral("Error: ") + QString::fromStdString(status.errorMessage()), ColorName::red,
                    QStringLiteral("exclamationmark.triangle.fill"), true};
    }
    return of(BridgeStatus::off());
}

QString statusSymbolName(const BridgeStatus& status) { return StatusPresentation::of(status).symbol; }

QColor statusColor(const BridgeStatus& status, const QPalette& palette) {
    return designColor(StatusPresentation::of(status).color, palette);
}

QColor statusColor(const BridgeStatus& status) { return statusColor(status, QGuiApplication::palette()); }

QColor statusFill(const BridgeStatus& status, const QPalette& palette) {
    return designFill(StatusPresentation::of(status).color, palette);
}

}  // namespace orvanta::ui
