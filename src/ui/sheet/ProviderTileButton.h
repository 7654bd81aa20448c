#pragma once

#include "ui/design/SurfaceHost.h"

#include <QAbstractButton>

namespace orvanta::ui {

// One connector tile of the add-and-edit-device sheet: the connector's icon (22 × 22) over
// its name on one line, 72 × 56 on interactive glass with corner radius 10. A checkable
// button: checked, it is tinted with the accent colour and outlined in it (1.5); the sheet
// keeps its tiles in one exclusive group. The icon is the application's image resource of
// that name when there is one, else the symbol, else "network".
class ProviderTileButton : public QAbstractButton, public ShadowCaster {
    Q_OBJECT
public:
    ProviderTileButton(const QString& displayName, const QString& iconAssetName, const QString& iconSystemImage,
                       QWidget* parent = nullptr);

    QString displayName() const { return text(); }
    // What the icon shows: the image resource's name, else the symbol's.
    QString shownIcon() const;

    SurfaceShape surfaceShape() const override;
    QSize sizeHint() const override { return {72, 56}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString iconAssetName_;
    QString iconSystemImage_;
};

}  // namespace orvanta::ui
