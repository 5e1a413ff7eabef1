#include "InfoTabs.h"

#include "EepromTab.h"
#include "FaultTab.h"
#include "FunctionBox.h"
#include "IdentityBox.h"
#include "MonitorWindow.h"

#include "core/Bytes.h"
#include "monitor/FaultLog.h"
#include "monitor/MonitorCodes.h"
#include "protocol/CommandLibrary.h"
#include "shell/Configuration.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace monitorview {

using monitor::InfoRequest;
using monitor::PollCycle;

namespace {
// A page's own layout, made when the page has none.
QBoxLayout *pageLayout(QWidget *page)
{
    if (auto *layout = qobject_cast<QBoxLayout *>(page->layout())) return layout;
    return new QVBoxLayout(page);
}
}  // namespace

InfoTabs::InfoTabs(MonitorWindow &window, const shell::Configuration &config, monitor::MonitorControl &control,
                   monitor::FaultLog &faultLog, protocol::CommandLibrary &library, protocol::ControllerChannel &channel)
    : m_window(&window), m_config(config), m_control(control), m_faultLog(faultLog), m_library(library), m_channel(channel),
      m_memory(library), m_dump(m_memory)
{
    m_faultTab = new FaultTab(config, faultLog, control);
    pageLayout(window.tabPage(MonitorWindow::FaultTab))->addWidget(m_faultTab);
    m_eepromTab = new EepromTab;
    pageLayout(window.tabPage(MonitorWindow::EepromTab))->addWidget(m_eepromTab);
    m_functionBox = new FunctionBox(config);
    QBoxLayout *function = pageLayout(window.tabPage(MonitorWindow::FunctionTab));
    function->insertWidget(qMax(0, function->count() - 1), m_functionBox);  // above the closing stretch

    IdentityBox *identity = window.identityBox();
    connect(identity, &IdentityBox::infoRequested, this, [this](InfoRequest request) { requestInfo(request); });
    connect(identity, &IdentityBox::newTextEntered, this, [this](InfoRequest request, const QString &text) {
        // Read back once the write has ended: the field shows what the controller keeps.
        const std::weak_ptr<bool> alive = m_alive;
        const auto readBack = [this, alive, request] {
            if (const auto a = alive.lock(); a && *a) requestInfo(request);
        };
        const bool queued = request == InfoRequest::InstallationCode
                                ? m_library.setInstallationCode(text, writeName(WriteCode), readBack)
                                : m_library.setTelephone(text, writeName(WriteTelephone), readBack);
        if (!queued) readBack();
    });
    connect(identity, &IdentityBox::memberChosen, this, [this](int member) { chooseMember(member); });
    // The box shows the member actually chosen (a lost link goes back to the group
    // controller), and offers no other while a write holds the line.
    connect(&m_channel, &protocol::ControllerChannel::memberChanged, this, [this] { showChosenMember(); });
    connect(&m_channel, &protocol::ControllerChannel::writingChanged, identity, &IdentityBox::setWriting);
    connect(&window, &MonitorWindow::switchClicked, this, [this](int lamp) { toggleSwitch(lamp); });
    connect(&window, &MonitorWindow::faultCountRaised, this, [this] { stepBackFault(); });

    connect(m_functionBox, &FunctionBox::maintenanceRequested, this, [this] {
        QPointer<FunctionBox> box = m_functionBox;
        const auto show = [box](const QByteArray &answer) {
            if (box) box->showMaintenance(monitor::maintenanceBitsText(answer), monitor::decodeMaintenanceBits(answer));
        };
        // Dropped, the bits read as unread rather than as the last ones shown.
        monitor::readMaintenanceBits(m_channel, show, [show] { show(QByteArray()); });
    });
    connect(m_functionBox, &FunctionBox::clockReadRequested, this, [this] {
        QPointer<FunctionBox> box = m_functionBox;
        m_library.getClock([box](const QString &text) { if (box) box->showClock(text); });
    });
    connect(m_functionBox, &FunctionBox::clockSetRequested, this, [this] {
        QPointer<FunctionBox> box = m_functionBox;
        m_library.setClock([box] { if (box) box->clockSet(); }, writeName(WriteClock));
    });

    connect(m_eepromTab, &EepromTab::dumpRequested, this, [this](int area) { dumpEeprom(area); });
    // The pages may go before the last answer comes.
    connect(&m_dump, &monitor::EepromDump::stepped, m_eepromTab, &EepromTab::setAddressText);
    QPointer<FaultTab> faultTab = m_faultTab;
    connect(&m_dump, &monitor::EepromDump::dumped, this, [this, faultTab](const QStringList &lines) {
        if (faultTab) faultTab->setLines(lines);
        if (m_window) m_window->showTab(MonitorWindow::FaultTab);
    });
}

InfoTabs::~InfoTabs() = default;

IdentityBox *InfoTabs::identityBox() const { return m_window ? m_window->identityBox() : nullptr; }

QString InfoTabs::languageText(const char *section, int number) const
{
    return m_config.languageText(QString::fromLatin1(section), number);
}

QString InfoTabs::writeName(WriteName name) const { return languageText("write", int(name)); }

void InfoTabs::requestInfo(InfoRequest request)
{
    QPointer<MonitorWindow> window = m_window;
    IdentityBox *box = identityBox();
    if (!box) return;
    const std::weak_ptr<bool> alive = m_alive;
    const auto show = [window, request](const QString &text) {
        if (window) window->identityBox()->showInfo(request, text);
    };
    switch (request) {
    case InfoRequest::Version:
        box->showInfo(request, languageText("monitor_43", 3));
        m_library.getVersion(show);
        break;
    case InfoRequest::TopFloor:
        m_library.getTopFloor([show](const QString &text) {
            show(monitor::topFloorText(text.isEmpty() ? 255 : text.at(0).unicode()));
        });
        break;
    case InfoRequest::Telephone:
        box->clearInfo(request);
        m_library.getTelephone(show);
        break;
    case InfoRequest::InstallationCode:
        box->clearInfo(request);
        m_library.getInstallationCode([this, alive](const QString &text) {
            if (const auto a = alive.lock(); a && *a) showInstallationCode(text);
        });
        break;
    case InfoRequest::GroupAddress: {
        box->setGroupButtonText(QStringLiteral("?..."));
        const auto shown = [window](const QByteArray &answer) {
            const monitor::GroupAnswerView view = monitor::decodeGroupAnswer(answer);
            if (window) window->identityBox()->showGroupAnswer(view);
            return view;
        };
        // Asked of the controller on the line itself, whichever lift is chosen.
        monitor::requestGroupAddress(
            m_channel, core::Channel::Unrouted,
            [this, alive, shown](const QByteArray &answer) {
                const monitor::GroupAnswerView view = shown(answer);
                if (const auto a = alive.lock(); a && *a && view.member >= 0) emit groupMemberAnswered(view.member);
            },
            [shown] { shown(QByteArray()); });
        break;
    }
    }
}

void InfoTabs::showInstallationCode(const QString &answer)
{
    const QString code = monitor::printableText(answer.toLatin1());
    if (IdentityBox *box = identityBox()) box->showInfo(InfoRequest::InstallationCode, code);
    const QString label = m_control.installationCodeRead(code);
    emit installationCodeRead(code, label);
}

void InfoTabs::chooseMember(int member)
{
    // A write to the controller runs to its end first; the channel tells the user.
    if (!m_channel.mayInterrupt()) return showChosenMember();
    if (member < 0) {
        // Back to the group controller itself: nothing to ask first.
        m_channel.setMember(core::Channel::Unrouted);
        m_control.monitorStart();
        return showChosenMember();
    }
    if (IdentityBox *box = identityBox()) box->setSwitchText(monitor::groupSwitchText(member));
    const std::weak_ptr<bool> alive = m_alive;
    const auto answered = [this, alive, member](const QByteArray &answer) {
        const auto a = alive.lock();
        if (!a || !*a) return;
        const monitor::GroupAnswerView view = monitor::decodeGroupAnswer(answer);
        // A member that did not answer leaves the choices as they were, usable.
        if (IdentityBox *box = identityBox()) {
            if (view.enabled) box->showGroupAnswer(view);
            else box->setGroupButtonText(view.caption);
        }
        // From now on every request goes to this member, and its shaft is built anew.
        if (view.enabled && m_channel.setMember(member)) m_control.monitorStart();
        showChosenMember();
    };
    // Unanswered, the choice stays where it was and the buttons stay usable.
    monitor::requestGroupAddress(m_channel, member, answered, [answered] { answered(QByteArray()); });
}

void InfoTabs::showChosenMember()
{
    if (IdentityBox *box = identityBox()) box->showChosenMember(m_channel.member());
}

void InfoTabs::toggleSwitch(int lamp)
{
    QPointer<MonitorWindow> window = m_window;
    if (lamp == 0) {
        m_library.toggleSwitchA([window](const QString &state) { if (window) window->showSwitchState(0, state); },
                                writeName(WriteRemoteOff));
    } else {
        m_library.toggleSwitchB([window](const QString &state) { if (window) window->showSwitchState(1, state); },
                                writeName(WriteAddressLock));
    }
}

void InfoTabs::stepBackFault()
{
    monitor::NewestFaultField &field = m_control.faultField();
    const std::weak_ptr<bool> alive = m_alive;
    const auto show = [this, alive, &field](const QString &text) {
        if (const auto a = alive.lock(); a && *a) showValue(PollCycle::NewestFault, field.entryText(text));
    };
    // Dropped, the entry shows its number without a text, as an unread one does.
    m_faultLog.requestErrorEntry(show, field.stepBack(), [show] { show(QString()); });
}

void InfoTabs::showValue(int slot, const QString &text)
{
    if (!m_window || !m_window->valueField(slot)) return;
    m_window->valueField(slot)->setText(text);
    m_window->valueField(slot)->setCursorPosition(0);
}

void InfoTabs::dumpEeprom(int area) { m_dump.start(area); }

}  // namespace monitorview
