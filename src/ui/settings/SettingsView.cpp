#include "ui/settings/SettingsView.h"

#include "app/UpdateChecker.h"
#include "meshvpn/MeshVPNProviderRegistry.h"
#include "ui/design/CheckBox.h"
#include "ui/design/Divider.h"
#include "ui/design/GlassBackdrop.h"
#include "ui/design/GlassSurface.h"
#include "ui/design/Label.h"
#include "ui/design/PlainButton.h"
#include "ui/design/PlainText.h"
#include "ui/design/PushButton.h"
#include "ui/design/ScrollColumn.h"
#include "ui/design/SectionCard.h"
#include "ui/design/SymbolView.h"
#include "ui/design/TextField.h"
#include "ui/design/TextStyle.h"
#include "ui/models/CoordinatorModel.h"
#include "ui/models/OpenDownloadAction.h"
#include "ui/models/UpdateModel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>

#include <exception>
#include <utility>

namespace orvanta::ui {
namespace {

QSettings userSettings() { return QSettings(QStringLiteral("Orvanta"), QStringLiteral("Orvanta")); }

// "55000–58000": both ends as plain decimal numbers around an en dash.
QString portRange(const DeviceProfile& profile) {
    return QString::number(profile.tunnelPortRangeStart) + QChar(0x2013) + QString::number(profile.tunnelPortRangeEnd);
}

std::string rowSignature(const DeviceProfile& profile) {
    return profile.id() + '\x1f' + profile.displayName + '\x1f' + portRange(profile).toStdString();
}

}  // namespace

SettingsView::SettingsView(CoordinatorModel& model, UpdateModel& updates, DesktopServices& desktop,
                           LoginItemControl loginItem, QWidget* parent)
    : QWidget(parent, Qt::Window),
      model_(model),
      updates_(updates),
      desktop_(desktop),
      loginItem_(std::move(loginItem)) {
    setWindowTitle(QStringLiteral("Orvanta Settings"));
    setObjectName(QStringLiteral("settingsWindow"));
    setFixedWidth(460);
    setMinimumHeight(320);
    resize(460, 480);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* backdrop = new GlassBackdrop;
    outer->addWidget(backdrop);
    auto* backdropLayout = new QVBoxLayout(backdrop);
    backdropLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new ScrollColumn(16, 24);
    backdropLayout->addWidget(scroll);

    QVBoxLayout* column = scroll->column();
    column->addWidget(buildGeneralCard());
    for (const auto& info : providerInfos()) column->addWidget(buildProviderCard(info));
    column->addWidget(buildErrorBanner());
    profilesCard_ = new SectionCard(QStringLiteral("Device profiles"), QStringLiteral("iphone"));
    column->addWidget(profilesCard_);
    column->addWidget(buildSupportCard());
    column->addWidget(buildAboutCard());
    column->addStretch(1);

    fillLaunchAtLogin();
    refresh();
    connect(&model_, &CoordinatorModel::changed, this, &SettingsView::refresh);
    connect(&updates_, &UpdateModel::changed, this, &SettingsView::refreshAbout);
}

SettingsView::~SettingsView() = default;

std::vector<SettingsView::ProviderSettingsInfo> SettingsView::providerInfos() {
    std::vector<ProviderSettingsInfo> infos;
    for (const auto& type : MeshVPNProviderRegistry::all()) {
        infos.push_back({std::string(type.id), std::string(type.displayName), type.supportsDeviceDiscovery});
    }
    return infos;
}

QString SettingsView::binaryPathKey(const std::string& providerID) {
    return QStringLiteral("meshvpn.binaryPath.") + QString::fromStdString(providerID);
}

QString SettingsView::deviceCountText(std::size_t count) {
    return QString::number(count) + QStringLiteral(" device") + (count == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" found");
}

void SettingsView::present() {
    if (!isVisible()) {
        placeOnScreen();
        show();
    }
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void SettingsView::placeOnScreen() {
    // Where it was, while that is still wholly on a screen; else centred on the screen of the
    // window the user works in, or of the pointer, and never larger than that screen.
    if (placed_) {
        for (const QScreen* screen : QGuiApplication::screens())
            if (screen->availableGeometry().contains(frameGeometry())) return;
    }
    const QWidget* active = QApplication::activeWindow();
    QScreen* screen = active ? QGuiApplication::screenAt(active->frameGeometry().center()) : nullptr;
    if (!screen) screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    resize(width(), std::min(height(), area.height() - 48));
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(area.center());
    move(std::max(area.left(), frame.left()), std::max(area.top(), frame.top()));
    placed_ = true;
}

QWidget* SettingsView::buildGeneralCard() {
    auto* card = new SectionCard(QStringLiteral("General"), QStringLiteral("gearshape"));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    launchAtLogin_ = new CheckBox;
    launchAtLogin_->setObjectName(QStringLiteral("launchAtLogin"));
    launchAtLogin_->setAccessibleName(QStringLiteral("Launch at login"));
    row->addWidget(launchAtLogin_, 0, Qt::AlignTop);

    // The two lines are the check box's label: clicking them toggles it.
    launchAtLoginLabels_ = new QWidget;
    auto* labels = new QVBoxLayout(launchAtLoginLabels_);
    labels->setContentsMargins(0, 0, 0, 0);
    labels->setSpacing(2);
    labels->addWidget(new Label(QStringLiteral("Launch at login"), TextStyle::body));
    auto* caption = new Label(QStringLiteral("The app starts in the background when you log in."), TextStyle::caption,
                              ColorName::secondary);
    caption->setWordWrap(true);
    labels->addWidget(caption);
    launchAtLoginLabels_->installEventFilter(this);
    row->addWidget(launchAtLoginLabels_, 1);
    card->contentLayout()->addLayout(row);

    connect(launchAtLogin_, &QCheckBox::toggled, this, &SettingsView::launchAtLoginChanged);
    return card;
}

QWidget* SettingsView::buildProviderCard(const ProviderSettingsInfo& info) {
    auto* card = new SectionCard(QString::fromStdString(info.displayName), QStringLiteral("network"));
    card->setObjectName(QStringLiteral("providerCard.") + QString::fromStdString(info.id));
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(8);
    content->addWidget(new Label(QStringLiteral("CLI path"), TextStyle::caption, ColorName::secondary));

    auto* field = new TextField;
    field->setObjectName(QStringLiteral("binaryPath.") + QString::fromStdString(info.id));
    field->setPlaceholderText(QString::fromStdString(info.displayName) + QStringLiteral(" CLI path"));
    field->setFont(monospacedFont(TextStyle::callout));
    field->setClearButtonEnabled(false);
    // textEdited comes from the user's edits only: a text the window sets is not written back.
    connect(field, &QLineEdit::textEdited, this,
            [this, id = info.id](const QString& text) { writeBinaryPath(id, text); });
    content->addWidget(field);
    pathFields_[info.id] = field;

    if (info.supportsDeviceDiscovery) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* test =
            new PushButton(QStringLiteral("Test device list"), PushButton::Style::bordered, PushButton::Size::small);
        test->setObjectName(QStringLiteral("testDevices.") + QString::fromStdString(info.id));
        test->setSymbol(QStringLiteral("checkmark.circle"));
        test->setAutoDefault(false);
        connect(test, &QPushButton::clicked, this, [this, id = info.id] { model_.refreshDevices(id); });
        row->addWidget(test);
        auto* count = new Label({}, TextStyle::caption, ColorName::secondary);
        count->setObjectName(QStringLiteral("deviceCount.") + QString::fromStdString(info.id));
        count->hide();
        row->addWidget(count);
        row->addStretch(1);
        content->addLayout(row);
        countLabels_[info.id] = count;
    } else {
        auto* note =
            new Label(QStringLiteral("No automatic device list for ") + QString::fromStdString(info.displayName) +
                          QStringLiteral(" — paste the device's IP directly in Add Device."),
                      TextStyle::caption, ColorName::secondary);
        note->setObjectName(QStringLiteral("noDeviceList.") + QString::fromStdString(info.id));
        note->setWordWrap(true);
        content->addWidget(note);
    }
    return card;
}

QWidget* SettingsView::buildErrorBanner() {
    errorBanner_ = GlassSurface::panel(16, ColorName::red);
    errorBanner_->setObjectName(QStringLiteral("errorBanner"));
    auto* row = new QHBoxLayout(errorBanner_);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    errorLabel_ = new Label({}, TextStyle::callout, ColorName::red);
    errorLabel_->setObjectName(QStringLiteral("errorMessage"));
    errorLabel_->setWordWrap(true);
    errorLabel_->setSelectable(true);
    row->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), errorLabel_->fontMetrics().height(),
                                  ColorName::red),
                   0, Qt::AlignVCenter);
    row->addWidget(errorLabel_, 1, Qt::AlignVCenter);
    errorBanner_->hide();
    return errorBanner_;
}

QWidget* SettingsView::buildSupportCard() {
    auto* card = new SectionCard(QStringLiteral("Support"), QStringLiteral("lifepreserver"));
    QVBoxLayout* content = card->contentLayout();
    content->setSpacing(8);
    auto* title = new Label(QStringLiteral("Send diagnostics to support team"), TextStyle::callout);
    title->setTextStyle(TextStyle::callout, QFont::Medium);
    content->addWidget(title);
    auto* caption = new Label(QStringLiteral("Sending attaches a detailed technical log with time stamps and bridge "
                                             "internals. The log panel in the app stays short and readable."),
                              TextStyle::caption, ColorName::secondary);
    caption->setWordWrap(true);
    content->addWidget(caption);
    auto* send = new PushButton(QStringLiteral("Send diagnostics to support team"), PushButton::Style::prominent,
                                PushButton::Size::small);
    send->setObjectName(QStringLiteral("sendDiagnostics"));
    send->setSymbol(QStringLiteral("paperplane"));
    send->setAutoDefault(false);
    connect(send, &QPushButton::clicked, this, &SettingsView::sendDiagnostics);
    content->addWidget(send, 0, Qt::AlignLeft);
    return card;
}

QWidget* SettingsView::buildAboutCard() {
    auto* card = new SectionCard(QStringLiteral("About"), QStringLiteral("info.circle"));
    auto* row = new QHBoxLayout;
    auto* version = new Label(QStringLiteral("Version ") + QString::fromStdString(UpdateChecker::currentVersion()),
                              TextStyle::callout);
    version->setObjectName(QStringLiteral("version"));
    row->addWidget(version, 0, Qt::AlignVCenter);
    row->addStretch(1);
    getUpdate_ = new PushButton({}, PushButton::Style::bordered, PushButton::Size::small);
    getUpdate_->setObjectName(QStringLiteral("getUpdate"));
    getUpdate_->setSymbol(QStringLiteral("arrow.down.circle"));
    getUpdate_->setAutoDefault(false);
    connect(getUpdate_, &QPushButton::clicked, this, [this] {
        // The update on offer when pressed, not the one the button was drawn for.
        if (const auto update = updates_.available()) openDownload(desktop_, *update);
    });
    row->addWidget(getUpdate_, 0, Qt::AlignVCenter);
    upToDate_ = new Label(QStringLiteral("Up to date"), TextStyle::caption, ColorName::secondary);
    upToDate_->setObjectName(QStringLiteral("upToDate"));
    row->addWidget(upToDate_, 0, Qt::AlignVCenter);
    card->contentLayout()->addLayout(row);
    return card;
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window the desktop brings back (un-minimised) has not been opened anew.
    if (event->spontaneous()) return;
    fillLaunchAtLogin();
    loadPersistedConfig();
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == launchAtLoginLabels_ && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && launchAtLoginLabels_->rect().contains(mouse->position().toPoint())) {
            launchAtLogin_->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsView::fillLaunchAtLogin() {
    // The stored state, shown without running the handler: nothing is switched.
    const QSignalBlocker blocker(launchAtLogin_);
    launchAtLogin_->setChecked(loginItem_.isEnabled());
}

void SettingsView::loadPersistedConfig() {
    QSettings settings = userSettings();
    for (const auto& info : providerInfos()) {
        const QString key = binaryPathKey(info.id);
        if (settings.contains(key)) {
            // An empty stored text counts: it stands for the default location.
            const QString path = settings.value(key).toString();
            binaryPathByProviderID_[info.id] = path;
            model_.setBinaryPath(path.toStdString(), info.id);
        } else if (const auto current = model_.binaryPath(info.id)) {
            binaryPathByProviderID_[info.id] = QString::fromStdString(*current);
        }
        const auto entry = binaryPathByProviderID_.find(info.id);
        QLineEdit* field = pathFields_.at(info.id);
        const QString shown = entry == binaryPathByProviderID_.end() ? QString() : entry->second;
        if (field->text() != shown) field->setText(shown);
    }
}

void SettingsView::writeBinaryPath(const std::string& providerID, const QString& path) {
    binaryPathByProviderID_[providerID] = path;
    userSettings().setValue(binaryPathKey(providerID), path);
    model_.setBinaryPath(path.toStdString(), providerID);
}

void SettingsView::launchAtLoginChanged(bool on) {
    try {
        if (on)
            loginItem_.enable();
        else
            loginItem_.disable();
    } catch (const std::exception& error) {
        setErrorMessage(QString::fromUtf8(error.what()));
        // Show what the system really has. A value that differs from the one just chosen
        // is itself a change and runs this handler once more with it.
        launchAtLogin_->setChecked(loginItem_.isEnabled());
    }
}

void SettingsView::sendDiagnostics() {
    // Blocks while the archive is packed and the composer starts, as the design does.
    if (const auto text = model_.sendDiagnosticsToSupport()) setErrorMessage(QString::fromStdString(*text));
}

void SettingsView::setErrorMessage(const QString& message) {
    errorMessage_ = message;
    errorLabel_->setText(message);
    errorBanner_->show();
}

void SettingsView::refresh() {
    const auto& devices = model_.devicesByProviderID();
    for (const auto& [id, label] : countLabels_) {
        const auto found = devices.find(id);
        if (found == devices.end()) {
            label->hide();
            continue;
        }
        label->setText(deviceCountText(found->second.size()));
        label->show();
    }
    refreshProfiles();
    refreshAbout();
}

void SettingsView::refreshProfiles() {
    const auto& profiles = model_.profiles();
    std::vector<std::string> signature;
    for (const auto& profile : profiles) signature.push_back(rowSignature(profile));
    if (signature == shownProfiles_ && !profilesCard_->contentLayout()->isEmpty()) return;
    shownProfiles_ = signature;

    QVBoxLayout* content = profilesCard_->contentLayout();
    while (QLayoutItem* item = content->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the window at once; deleted once any click it is handling has returned.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    content->setSpacing(8);
    if (profiles.empty()) {
        auto* empty = new Label(QStringLiteral("No saved devices."), TextStyle::callout, ColorName::secondary);
        empty->setObjectName(QStringLiteral("noSavedDevices"));
        content->addWidget(empty);
        return;
    }
    const std::string lastID = profiles.back().id();
    for (const auto& profile : profiles) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("profileRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* name = new Label(QString::fromStdString(profile.displayName), TextStyle::callout);
        name->setElided(true);
        name->setToolTip(plainTextToolTip(name->text()));
        layout->addWidget(name, 1);
        auto* range = new Label(portRange(profile), TextStyle::caption, ColorName::secondary);
        range->setMonospaced(TextStyle::caption);
        layout->addWidget(range);
        auto* remove = new PlainButton(QStringLiteral("trash"));
        remove->setObjectName(QStringLiteral("deleteProfile"));
        remove->setColor(ColorName::red);
        remove->setAccessibleName(QStringLiteral("Delete ") + name->text());
        connect(remove, &QAbstractButton::clicked, this, [this, id = profile.id()] {
            // The profile as stored now; one removed meanwhile is left alone.
            model_.deleteProfile(id);
        });
        layout->addWidget(remove);
        content->addWidget(row);
        if (profile.id() != lastID) content->addWidget(new Divider);
    }
}

void SettingsView::refreshAbout() {
    const auto update = updates_.available();
    if (update) getUpdate_->setText(QStringLiteral("Get ") + QString::fromStdString(update->version));
    getUpdate_->setVisible(update.has_value());
    upToDate_->setVisible(!update && updates_.hasCheckedSuccessfully());
}

}  // namespace orvanta::ui
