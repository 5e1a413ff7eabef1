#include "MainWindow.h"

#include "HelpViewer.h"
#include "core/LanguageEntries.h"
#include "widgets/Banner.h"
#include "widgets/CrossIcon.h"
#include "widgets/RoleColour.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace shell {

namespace {
constexpr int ClientWidth = 792;
constexpr int ClientHeight = 566;
constexpr int ButtonWidth = 80;
constexpr int ButtonBarHeight = 41;
constexpr int BottomRowHeight = 22;
constexpr int ReportWidth = 243;
constexpr int ReportHeight = 467;
constexpr int ToolWidth = 417;
constexpr int PanelWidths[StatusPanelCount] = {170, 170, 150, 20, 20, 20, 100};

QToolButton *flatButton(const QString &text)
{
    auto *button = new QToolButton;
    button->setText(text);
    button->setAutoRaise(true);
    button->setFixedSize(ButtonWidth, 29);
    return button;
}
}  // namespace

// The status panels sit side by side at their widths (wider where a text,
// like a device path, needs it) and are cut off at the window's edge, never
// squeezed over each other; the last one reaches to the right edge.
struct StatusRow : QWidget {
    using QWidget::QWidget;
    std::array<QLabel *, StatusPanelCount> panels{};

    void arrange()
    {
        int x = 0;
        for (int i = 0; i < StatusPanelCount; ++i) {
            const int fit = qMax(PanelWidths[i], panels[i]->sizeHint().width());
            const int w = i + 1 < StatusPanelCount ? fit : qMax(fit, width() - x);
            panels[i]->setGeometry(x, 0, w, height());
            x += w;
        }
    }

protected:
    void resizeEvent(QResizeEvent *) override { arrange(); }
};

MainWindow::MainWindow(MainController &controller, const Configuration &config, QWidget *parent)
    : QMainWindow(parent), m_controller(controller), m_config(config)
{
    auto *client = new QWidget(this);
    setCentralWidget(client);
    buildButtonBar();
    buildReport();
    m_rightPanel = new QWidget;

    // The report (and the shaft docked in it) beside the tool windows, at the
    // classic proportions; both grow with the window.
    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setObjectName(QStringLiteral("MainSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_reportPanel);
    m_splitter->addWidget(m_rightPanel);
    // A wider window mostly widens the tool pages; the shaft mainly wants height.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 3);
    m_splitter->setSizes({ReportWidth, ToolWidth});

    m_messageField = new QLabel;
    m_messageField->setFrameStyle(QFrame::Box | QFrame::Plain);
    QPalette message = m_messageField->palette();
    message.setColor(QPalette::Window, Qt::yellow);
    message.setColor(QPalette::WindowText, QColor(Qt::darkBlue));
    m_messageField->setPalette(message);
    m_messageField->setAutoFillBackground(true);
    m_messageField->setFont(QFont(QStringLiteral("Arial"), 9));
    m_messageField->hide();
    m_batchGauge = new QProgressBar;
    m_batchGauge->setFixedWidth(ReportWidth);
    m_batchGauge->setMaximumHeight(16);
    widgets::setRoleColour(*m_batchGauge, QPalette::Highlight, QColor(0x00, 0x00, 0x80));
    m_batchGauge->hide();
    // The row keeps its height while its fields come and go, so nothing above jumps.
    auto *bottomRow = new QWidget;
    bottomRow->setFixedHeight(BottomRowHeight);
    auto *bottom = new QHBoxLayout(bottomRow);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(m_batchGauge);
    bottom->addWidget(m_messageField, 1, Qt::AlignLeft);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 10, 8, 2);
    body->addWidget(m_splitter, 1);
    body->addWidget(bottomRow);
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_buttonBar);
    column->addLayout(body, 1);

    buildStatusBar();
    m_helpViewer = new HelpViewer(this, &m_config);
    m_helpViewer->setHelpFile(m_config.getHelpFile());
    connectView();
    resize(ClientWidth, ClientHeight);
}

MainWindow::~MainWindow() { m_controller.setView(nullptr); }

QString MainWindow::text(int number, const QString &builtIn) const
{
    return core::languageText(&m_config, QStringLiteral("main"), number, builtIn);
}

void MainWindow::buildButtonBar()
{
    m_buttonBar = new QFrame;
    m_buttonBar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_buttonBar->setFixedHeight(ButtonBarHeight);
    m_banner = new widgets::Banner(text(50, QString::fromUtf8("Service für QRX und HPZ")));

    m_infoButton = flatButton(text(40, QStringLiteral("Info")));
    m_linkButton = flatButton(text(41, QStringLiteral("Link")));
    m_portButton = flatButton(text(42, QStringLiteral("Port")));
    m_exitButton = flatButton(text(43, QStringLiteral("Ende")));
    m_exitButton->setIcon(widgets::crossIcon(*m_exitButton));
    m_exitButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The banner at the left, the buttons at the right end.
    auto *row = new QHBoxLayout(m_buttonBar);
    row->setContentsMargins(2, 0, 10, 0);
    row->setSpacing(5);
    row->addWidget(m_banner);
    row->addStretch(1);
    for (QToolButton *button : {m_portButton, m_infoButton, m_linkButton, m_exitButton}) row->addWidget(button);

    QObject::connect(m_infoButton, &QToolButton::clicked, this, &MainWindow::infoClicked);
    QObject::connect(m_portButton, &QToolButton::clicked, this, &MainWindow::portClicked);
    QObject::connect(m_linkButton, &QToolButton::clicked, this, [this] {
        if (cutAllowed()) m_controller.linkAction();
    });
    QObject::connect(m_exitButton, &QToolButton::clicked, this, [this] {
        if (cutAllowed()) m_controller.quit();
    });
}

void MainWindow::buildReport()
{
    m_reportPanel = new QFrame;
    m_reportPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_reportPanel->setMinimumSize(ReportWidth, ReportHeight);
    auto *stopped = new QLabel(text(44, QStringLiteral("monitor gestoppt !")));
    stopped->setAlignment(Qt::AlignCenter);

    m_reportView = new QPlainTextEdit;
    m_reportView->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_reportView->setReadOnly(true);
    QFont courier(QStringLiteral("Courier New"), 8);
    courier.setStyleHint(QFont::TypeWriter);
    m_reportView->setFont(courier);
    QPalette p = m_reportView->palette();
    p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::Text, p.color(QPalette::ToolTipText));
    m_reportView->setPalette(p);
    m_reportView->setPlainText(text(45, QStringLiteral("Verbindungs Report")) + QLatin1Char('\n'));
    // The report lies over the "stopped" text; hiding it uncovers the text.
    auto *stack = new QGridLayout(m_reportPanel);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(stopped, 0, 0);
    stack->addWidget(m_reportView, 0, 0);
}

void MainWindow::buildStatusBar()
{
    auto *row = m_statusRow = new StatusRow();
    for (int i = 0; i < StatusPanelCount; ++i) {
        auto *panel = new QLabel(row);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        row->panels[i] = panel;
        m_statusPanels[i] = panel;
    }
    row->setMinimumHeight(m_statusPanels[0]->sizeHint().height());
    row->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    statusBar()->addWidget(row, 1);
    m_memberLabel = new QLabel();
    m_memberLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_memberLabel->hide();
    statusBar()->addPermanentWidget(m_memberLabel);
    statusBar()->setSizeGripEnabled(false);

    const auto lampIn = [this](int panel) {
        auto *lamp = new widgets::Lamp(m_statusPanels[panel]);
        lamp->move(1, qMax(0, (m_statusPanels[panel]->sizeHint().height() - 17) / 2));
        return lamp;
    };
    m_lineLamp = lampIn(3);
    m_linkLamp = lampIn(4);
    m_modeLamp = lampIn(5);
    connect(m_linkLamp, &widgets::Lamp::clicked, this, [this] {
        if (cutAllowed()) m_controller.linkLampClicked();
    });
}

void MainWindow::setMemberText(const QString &text)
{
    m_memberLabel->setText(text);
    m_memberLabel->setVisible(!text.isEmpty());
}

void MainWindow::connectView()
{
    m_controller.setView(this);
    const MainController *c = &m_controller;
    connect(c, &MainController::panelTextChanged, this, [this](int panel, const QString &text) {
        if (panel < 0 || panel >= StatusPanelCount) return;
        m_statusPanels[panel]->setText(text);
        m_statusRow->arrange();
    });
    connect(c, &MainController::reportLine, m_reportView, &QPlainTextEdit::appendPlainText);
    connect(c, &MainController::messageChanged, this, [this](const QString &text) {
        m_messageField->setText(text);
        m_messageField->adjustSize();
        m_messageField->setVisible(!text.isEmpty());
    });
    connect(c, &MainController::linkButtonEnabledChanged, m_linkButton, &QToolButton::setEnabled);
    connect(c, &MainController::portLampChanged, m_lineLamp, &widgets::Lamp::setLit);
    connect(c, &MainController::linkLampChanged, m_linkLamp, &widgets::Lamp::setLit);
    connect(c, &MainController::modeLampChanged, m_modeLamp, &widgets::Lamp::setLit);
    connect(c, &MainController::captionChanged, this, &QWidget::setWindowTitle);
    // The batch visit's narrow window holds the report alone.
    connect(c, &MainController::windowWidthRequested, this, [this](int width) {
        m_rightPanel->setVisible(width >= minimumSizeHint().width());
        resize(width, height());
    });
}

bool MainWindow::reportVisible() const { return !m_reportView->isHidden(); }

void MainWindow::setReportVisible(bool visible) { m_reportView->setVisible(visible); }

void MainWindow::showGauge(int maximum, int position)
{
    m_batchGauge->setVisible(true);
    m_batchGauge->setRange(0, qMax(0, maximum));
    m_batchGauge->setValue(qBound(0, position, qMax(0, maximum)));
}

QString MainWindow::panelText(int panel) const
{
    return panel >= 0 && panel < StatusPanelCount ? m_statusPanels[panel]->text() : QString();
}

void MainWindow::restorePlace(widgets::WindowPlaces &places)
{
    m_placeRestored = places.track(*this, QStringLiteral("main"));
    m_splitter->restoreState(places.value(QStringLiteral("main/splitter")).toByteArray());
}

void MainWindow::keepPlace(widgets::WindowPlaces &places) const
{
    places.setValue(QStringLiteral("main/splitter"), m_splitter->saveState());
}

void MainWindow::showStartWindow()
{
    if (m_placeRestored) {
        show();
        return;
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen && mainWindowFillsScreen(screen->geometry().height())) {
        showMaximized();
        return;
    }
    if (screen) move(screen->availableGeometry().center() - rect().center());
    show();
}

void MainWindow::showHelp(const QString &topic) { m_helpViewer->showTopic(topic); }

bool MainWindow::cutAllowed() const { return !mayCutWrite || mayCutWrite(); }

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Once the end runs (the user agreed already, or it was not asked) the window goes.
    if (!m_controller.closing() && !cutAllowed()) {
        event->ignore();
        return;
    }
    m_controller.closeRequested();
    event->accept();
    // Open dialogs (help, selection) must not keep the program alive.
    emit closed();
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        showHelp(QStringLiteral("10"));
        return;
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace shell
