#pragma once

#include "ui/design/SurfaceHost.h"

#include <QAbstractButton>

namespace orvanta::ui {

// One connector tile of the add-and-edit-device sheet: the connector's icon (22 × 22) over
// its name on one line, 72 × 56 on interactive glass with corner radius 10. A selected tile
// is tinted with the accent colour and outlined in it (1.5). The icon is the application's
// image resource of that name when there is one, else the symbol, else "network".
class ProviderTileButton : public QAbstractButton, public ShadowCaster {
    Q_OBJECT
public:
    ProviderTileButton(const QString& displayName, const QString& iconAssetName, const QString& iconSystemImage,
                       QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QString displayName() const { return text(); }
    // What the icon shows: the image resource's name, else the symbol's.
    QString shownIcon() const;

    SurfaceShape surfaceShape() const override;
    QSize sizeHint() const override { return {72, 56}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString iconAssetName_;
    QString iconSystemImage_;
    bool selected_ = false;
};

}  // namespace orvanta::ui
