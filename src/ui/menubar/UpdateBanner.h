#pragma once

#include "app/UpdateChecker.h"

#include <QAbstractButton>

namespace orvanta::ui {

class Label;

// The menu-bar popup's notice of a newer version, one full-width button: the download
// symbol in the accent colour, "Version … is available" over "Click to download". Pressing it
// is the owner's business (the open-download action).
class UpdateBanner : public QAbstractButton {
    Q_OBJECT
public:
    explicit UpdateBanner(QWidget* parent = nullptr);

    void setUpdate(const UpdateChecker::Update& update);
    QString headline() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Label* headline_;
    bool hovered_ = false;
};

}  // namespace orvanta::ui
