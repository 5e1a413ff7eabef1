#include "TestTabControls.h"

#include "core/LanguageEntries.h"

#include "monitor/MonitorHold.h"
#include "monitor/MonitorHost.h"
#include "monitor/TransferControl.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <tuple>

namespace monitorview {

namespace {
constexpr int DoorA = 0, DoorB = 1;
constexpr int DoorClosing = 1, DoorOpening = 2;
}  // namespace

TestTabControls::TestTabControls(monitor::SingleCommands &commands, const TestTabPartners &partners, QWidget *parent)
    : QWidget(parent), m_commands(commands), m_partners(partners)
{
    const auto text = [texts = partners.texts](int number, const QString &builtIn) {
        return core::languageText(texts, QStringLiteral("unit43"), number, builtIn);
    };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *linkBox = new QGroupBox(text(120, QStringLiteral("Telegramme")));
    auto *link = new QGridLayout(linkBox);
    m_zblTest = button(QStringLiteral("F100"), [this] {
        m_zblTest->setText(QStringLiteral("F100"));
        m_commands.zblTest([this](const QString &hex) { m_zblTest->setText(hex); },
                           [this] { m_zblTest->setText(QStringLiteral("F100")); });
    });
    m_groupField = new QLineEdit;
    m_groupField->setReadOnly(true);
    m_groupTest = button(QStringLiteral("F0105B00"), [this] {
        m_groupField->setText(QStringLiteral("wait.."));
        const bool queued = m_commands.groupTest([this](const QString &hex) { m_groupField->setText(hex); },
                                                 [this] { m_groupField->clear(); });
        if (!queued) m_groupField->clear();
    });
    m_burst = button(QStringLiteral("++"), [this] {
        m_commands.burst([this] { m_burst->setText(QString::number(++m_burstAnswers)); });
    });
    link->addWidget(m_zblTest, 0, 0);
    link->addWidget(m_burst, 0, 1);
    link->addWidget(m_groupTest, 1, 0);
    link->addWidget(m_groupField, 1, 1);
    layout->addWidget(linkBox);

    auto *windowBox = new QGroupBox(text(121, QStringLiteral("Fenster")));
    auto *windows = new QGridLayout(windowBox);
    windows->addWidget(button(text(122, QStringLiteral("Port")), [this] { emit portWindowRequested(); }), 0, 0);
    windows->addWidget(button(text(123, QStringLiteral("Protokoll")), [this] { emit queueWindowRequested(); }), 0, 1);
    m_modem = button(text(124, QStringLiteral("Modem")), [this] { emit modemWindowRequested(); });
    // The modem session's window is there only once a link mode is chosen; the monitor's first show says.
    m_modem->setEnabled(false);
    windows->addWidget(m_modem, 1, 0);
    windows->addWidget(button(text(125, QStringLiteral("ZBL Port")), [this] { emit zblPortWindowRequested(); }), 1, 1);
    windows->addWidget(button(QStringLiteral("LCD"), [this] { emit lcdRequested(); }), 2, 0);
    m_flush = button(text(126, QStringLiteral("Flush")), [this] {
        if (m_partners.monitor.hasLinkMode()) m_partners.queue.flushQueue();
    });
    windows->addWidget(m_flush, 2, 1);
    windows->addWidget(button(text(127, QStringLiteral("Meldung")), [this] { m_partners.host.showMessageField(QStringLiteral("test-message")); }), 3, 0);
    windows->addWidget(button(text(128, QStringLiteral("lange Meldung")), [this, text] {
        m_partners.host.showMessageField(text(129, QStringLiteral("dies ist eine sehr lange test-message")));
    }), 3, 1);
    layout->addWidget(windowBox);

    m_cabinTest = button(text(130, QStringLiteral("Kabinen Test")), [this] { m_cabinGroup->setVisible(!m_cabinGroup->isVisible()); });
    layout->addWidget(m_cabinTest, 0, Qt::AlignLeft);
    m_cabinGroup = new QGroupBox(text(131, QStringLiteral("KabinenTest")));
    auto *cabin = new QGridLayout(m_cabinGroup);
    const auto door = [this](int which, int state) { return [this, which, state] { emit cabinDoorClicked(which, state); }; };
    cabin->addWidget(new QLabel(text(132, QStringLiteral("Tür A"))), 0, 0);
    cabin->addWidget(button(text(133, QStringLiteral("auf")), door(DoorA, DoorOpening)), 0, 1);
    cabin->addWidget(button(text(134, QStringLiteral("zu")), door(DoorA, DoorClosing)), 0, 2);
    cabin->addWidget(new QLabel(text(135, QStringLiteral("Tür B"))), 1, 0);
    cabin->addWidget(button(text(133, QStringLiteral("auf")), door(DoorB, DoorOpening)), 1, 1);
    cabin->addWidget(button(text(134, QStringLiteral("zu")), door(DoorB, DoorClosing)), 1, 2);
    m_floor = new QSpinBox;
    m_floor->setRange(0, 39);
    connect(m_floor, &QSpinBox::valueChanged, this, &TestTabControls::cabinFloorChanged);
    cabin->addWidget(new QLabel(text(136, QStringLiteral("Etage"))), 2, 0);
    cabin->addWidget(m_floor, 2, 1, 1, 2);
    m_cabinGroup->hide();
    layout->addWidget(m_cabinGroup);
}

QPushButton *TestTabControls::button(const QString &caption, std::function<void()> onClick)
{
    auto *b = new QPushButton(caption);
    connect(b, &QPushButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
    return b;
}

void TestTabControls::setTopFloor(int topFloor) { m_floor->setMaximum(qBound(0, topFloor, 39)); }

TestTripButtons::TestTripButtons(monitor::SingleCommands &commands, QWidget *parent, const core::LanguageTexts *texts)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *box = new QGroupBox(core::languageText(texts, QStringLiteral("unit43"), 137, QStringLiteral("Testfahrten")));
    auto *row = new QHBoxLayout(box);
    // Caption, its entry of section "unit43", mode.
    const std::tuple<const char *, int, int> trips[] = {{"AUS", 138, monitor::SingleCommands::TripsOff},
                                                        {"SEQUENZ", 139, monitor::SingleCommands::TripsSequence},
                                                        {"RANDOM", 0, monitor::SingleCommands::TripsRandom},
                                                        {"I/A", 0, monitor::SingleCommands::TripsEndToEnd}};
    for (const auto &trip : trips) {
        const int number = std::get<1>(trip), mode = std::get<2>(trip);
        const QString caption = QString::fromLatin1(std::get<0>(trip));
        auto *b = new QPushButton(number ? core::languageText(texts, QStringLiteral("unit43"), number, caption) : caption);
        b->setProperty("tripMode", mode);
        connect(b, &QPushButton::clicked, this, [&commands, mode] { commands.testTrips(mode); });
        row->addWidget(b);
        m_trips << b;
    }
    layout->addWidget(box);
    m_search = new QPushButton(core::languageText(texts, QStringLiteral("unit43"), 140, QStringLiteral("Suchfahrt")));
    m_search->setEnabled(false);  // a search trip moves the cabin without a call: kept for service builds
    connect(m_search, &QPushButton::clicked, this, [&commands] { commands.searchTrip(); });
    layout->addWidget(m_search, 0, Qt::AlignLeft);
}

QPushButton *TestTripButtons::tripButton(int mode) const
{
    for (QPushButton *b : m_trips)
        if (b->property("tripMode").toInt() == mode) return b;
    return nullptr;
}

}  // namespace monitorview
