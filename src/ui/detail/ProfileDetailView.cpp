#include "ui/detail/ProfileDetailView.h"

#include "app/UpdateChecker.h"
#include "platform/BuildInfo.h"
#include "ui/design/Divider.h"
#include "ui/design/FactRow.h"
#include "ui/design/GlassBackdrop.h"
#include "ui/design/GlassButton.h"
#include "ui/design/Label.h"
#include "ui/design/LogConsole.h"
#include "ui/design/PlainButton.h"
#include "ui/design/PlainText.h"
#include "ui/design/PushButton.h"
#include "ui/design/ScrollColumn.h"
#include "ui/design/SectionCard.h"
#include "ui/design/StatusBadge.h"
#include "ui/design/StatusIcon.h"
#include "ui/design/Switch.h"
#include "ui/models/BridgeSwitchBinding.h"
#include "ui/models/CoordinatorModel.h"

#include <QBoxLayout>
#include <QEasingCurve>
#include <QVariantAnimation>

namespace orvanta::ui {

namespace {

QString rangeText(const DeviceProfile& profile) {
    // An en dash, no spaces.
    return QString::number(profile.tunnelPortRangeStart) + QChar(0x2013) + QString::number(profile.tunnelPortRangeEnd);
}

// Three monospaced fact rows with hairlines between them.
void addFacts(SectionCard* card, std::initializer_list<FactRow*> rows) {
    bool first = true;
    for (FactRow* row : rows) {
        if (!first) card->contentLayout()->addWidget(new Divider);
        card->contentLayout()->addWidget(row);
        first = false;
    }
}

}  // namespace

ProfileDetailView::ProfileDetailView(CoordinatorModel& model, const DeviceProfile& profile, QWidget* parent)
    : QWidget(parent), model_(model), profileID_(profile.id()), profile_(profile) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* backdrop = new GlassBackdrop;
    outer->addWidget(backdrop);
    auto* backdropLayout = new QVBoxLayout(backdrop);
    backdropLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new ScrollColumn(16, 24);
    backdropLayout->addWidget(scroll);
    QVBoxLayout* column = scroll->column();

    // Header: icon, name over badge, the switch.
    auto* header = new GlassSurface(SurfaceShape::roundedRect(16));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 16, 16, 16);
    headerRow->setSpacing(16);
    icon_ = new StatusIcon(SurfaceShape::roundedRect(16), 56, QStringLiteral("iphone.gen3"), 24);
    headerRow->addWidget(icon_);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(6);
    name_ = new Label({}, TextStyle::title2, ColorName::primary);
    name_->setTextStyle(TextStyle::title2, QFont::Bold);
    name_->setElided(true);
    badge_ = new StatusBadge;
    nameColumn->addWidget(name_);
    nameColumn->addWidget(badge_, 0, Qt::AlignLeft);
    headerRow->addLayout(nameColumn, 1);
    switch_ = new Switch;
    switch_->setAccessibleName(QStringLiteral("Start Bridge"));
    headerRow->addWidget(switch_);
    column->addWidget(header);
    new BridgeSwitchBinding(*switch_, model_, profileID_);

    // Bonjour facts and the port scan.
    auto* bonjour = new SectionCard(QStringLiteral("Bonjour"), QStringLiteral("wifi"));
    serviceName_ = new FactRow(QStringLiteral("Service name"), {}, true);
    host_ = new FactRow(QStringLiteral("Host"), {}, true);
    port_ = new FactRow(QStringLiteral("RemotePairing port"), {}, true);
    addFacts(bonjour, {serviceName_, host_, port_});
    scan_ = new GlassButton(SurfaceShape::capsule(), QStringLiteral("stethoscope"),
                            QStringLiteral("Scan port (probe device)"));
    scan_->setTextStyle(TextStyle::callout);
    scan_->setPadding(8, 5);
    bonjour->contentLayout()->addWidget(scan_, 0, Qt::AlignLeft);
    column->addWidget(bonjour);
    connect(scan_, &QAbstractButton::clicked, this, [this] { model_.diagnose(profileID_); });

    // Provider facts.
    providerCard_ = new SectionCard({}, QStringLiteral("network"));
    device_ = new FactRow(QStringLiteral("Device"), {}, true);
    ip_ = new FactRow(QStringLiteral("IP"), {}, true);
    range_ = new FactRow(QStringLiteral("Tunnel port range"), {}, true);
    addFacts(providerCard_, {device_, ip_, range_});
    column->addWidget(providerCard_);

    // The user log with its clear and collapse buttons.
    logCard_ = new SectionCard(QStringLiteral("Log"));
    auto* controls = new QWidget;
    auto* controlsRow = new QHBoxLayout(controls);
    controlsRow->setContentsMargins(0, 0, 0, 0);
    controlsRow->setSpacing(8);
    clearLog_ = new PlainButton(QStringLiteral("trash"));
    clearLog_->setColor(ColorName::secondary);
    clearLog_->setToolTip(QStringLiteral("Clear log"));
    collapse_ = new PlainButton(QStringLiteral("chevron.down"));
    collapse_->setColor(ColorName::secondary);
    collapse_->setToolTip(QStringLiteral("Collapse"));
    controlsRow->addWidget(clearLog_);
    controlsRow->addWidget(collapse_);
    logCard_->setTrailing(controls);
    console_ = new LogConsole(220);
    logCard_->contentLayout()->addWidget(console_);
    column->addWidget(logCard_);
    connect(clearLog_, &QAbstractButton::clicked, this, [this] { model_.clearUserLines(); });
    chevronTurn_ = new QVariantAnimation(this);
    chevronTurn_->setDuration(150);
    chevronTurn_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(chevronTurn_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& angle) { collapse_->setSymbolRotation(angle.toReal()); });
    connect(collapse_, &QAbstractButton::clicked, this, [this] { setLogExpanded(!logExpanded_); });

    // Danger zone.
    auto* danger = new SectionCard(QStringLiteral("Danger Zone"));
    auto* dangerRow = new QHBoxLayout;
    auto* dangerText = new QVBoxLayout;
    dangerText->setSpacing(2);
    auto* removeTitle = new Label(QStringLiteral("Remove device"), TextStyle::callout, ColorName::primary);
    removeTitle->setTextStyle(TextStyle::callout, QFont::Medium);
    auto* removeNote = new Label(QStringLiteral("The profile and bridge settings will be permanently deleted."),
                                 TextStyle::caption, ColorName::secondary);
    removeNote->setWordWrap(true);
    dangerText->addWidget(removeTitle);
    dangerText->addWidget(removeNote);
    dangerRow->addLayout(dangerText, 1);
    delete_ = new PushButton(QStringLiteral("Delete Device"));
    delete_->setRole(PushButton::Role::destructive);
    dangerRow->addWidget(delete_, 0, Qt::AlignVCenter);
    danger->contentLayout()->addLayout(dangerRow);
    column->addWidget(danger);
    // At once, without asking: the sidebar's "Remove" is the one that asks.
    connect(delete_, &QAbstractButton::clicked, this, [this] { model_.deleteProfile(profileID_); });

    footer_ =
        new Label(footerText(UpdateChecker::currentVersion(), appBuild()), TextStyle::caption, ColorName::secondary);
    footer_->setAlignment(Qt::AlignHCenter);
    column->addWidget(footer_);
    column->addStretch(1);

    connect(&model_, &CoordinatorModel::changed, this, &ProfileDetailView::refresh);
    refresh();
}

QString ProfileDetailView::footerText(const std::string& version, const std::string& build) {
    return QStringLiteral("Orvanta - v") + qs(version.empty() ? "0.0.0" : version) + QStringLiteral(" Build(") +
           qs(build.empty() ? "0" : build) + QStringLiteral(")");
}

std::string ProfileDetailView::appBuild() { return buildinfo::buildNumber; }

void ProfileDetailView::refresh() {
    if (auto current = model_.profile(profileID_)) profile_ = std::move(*current);

    const StatusLook look = model_.statusLook(profileID_);
    icon_->setLook(look);
    name_->setText(qs(profile_.displayName));
    name_->setToolTip(plainTextToolTip(qs(profile_.displayName)));
    badge_->setLook(look);

    serviceName_->setValue(qs(profile_.bonjourName));
    host_->setValue(qs(profile_.bonjourHost));
    port_->setValue(QString::number(profile_.remotePairingPort));

    providerCard_->setTitle(qs(profile_.providerDisplayName()));
    device_->setValue(qs(profile_.providerHostName));
    ip_->setValue(qs(profile_.providerIP));
    range_->setValue(rangeText(profile_));

    // The newest 200, oldest first; the store holds no more, but the pane promises it.
    QStringList lines = model_.userLines();
    if (lines.size() > 200) lines = lines.mid(lines.size() - 200);
    console_->setLines(lines);
}

void ProfileDetailView::setLogExpanded(bool expanded) {
    logExpanded_ = expanded;
    collapse_->setToolTip(expanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
    logCard_->setContentVisible(expanded);
    chevronTurn_->stop();
    chevronTurn_->setStartValue(collapse_->symbolRotation());
    chevronTurn_->setEndValue(expanded ? 0.0 : -90.0);
    chevronTurn_->start();
}

}  // namespace orvanta::ui
