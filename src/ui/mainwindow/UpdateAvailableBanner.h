#pragma once

#include "app/UpdateChecker.h"

#include <QAbstractButton>

namespace orvanta::ui {

class Label;

// The full-width notice above both panes while a newer version is on offer: the download
// symbol, "Orvanta {version} is available", "Click to download" and a chevron, on the
// accent colour at 12 %. A click asks for the download (the main window opens the link).
class UpdateAvailableBanner : public QAbstractButton {
    Q_OBJECT
public:
    explicit UpdateAvailableBanner(QWidget* parent = nullptr);

    void setUpdate(const UpdateChecker::Update& update);
    QString headline() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Label* headline_;
};

}  // namespace orvanta::ui
