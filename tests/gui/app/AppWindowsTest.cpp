// The program's windows as a user sees them on a large screen: what grows with
// the main window, and what a restart finds where the user left it.

#include "GuiTestSupport.h"
#include "Pty.h"
#include "TestApp.h"

#include "app/Haltron.h"
#include "comlink/PhoneBookWindow.h"
#include "comlink/PortPicker.h"
#include "comlink/PortWindow.h"
#include "core/Reports.h"
#include "panels/DisplayMirrorWindow.h"
#include "protocol/LineDriverWindow.h"
#include "protocol/QueueWindow.h"
#include "shaft/FloorStrip.h"
#include "shaft/ShaftWindow.h"
#include "shell/MainWindow.h"
#include "monitorview/MonitorWindow.h"
#include "monitorview/ReadingTabs.h"
#include "monitorview/StatisticsWindow.h"
#include "widgets/WindowPlaces.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QLineEdit>
#include <QDir>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A 1920 x 1080 screen before the application object exists, so a maximised
// window has room to grow. One file per process: ctest runs the cases of this
// file side by side, and a reader must never see another's half-written file.
const bool bigScreen = [] {
    const QString file = QDir::temp().filePath(QStringLiteral("haltron-test-screen-%1.json").arg(::getpid()));
    writeText(file, QStringLiteral(R"({"screens":[{"name":"big","x":0,"y":0,"width":1920,"height":1080,)"
                                   R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})"));
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file).toLocal8Bit());
    static const std::string made = file.toStdString();
    std::atexit([] { std::remove(made.c_str()); });
    return true;
}();

struct AppWindows : ::testing::Test {
    QTemporaryDir dir;
    core::VirtualTime time;
    std::unique_ptr<widgets::WindowPlaces> places;
    std::unique_ptr<app::Haltron> haltron;

    void SetUp() override { testsupport::testApp<QApplication>(); }

    // The program as main() starts it, keeping its places in the test's folder.
    void start()
    {
        core::reports().reset();
        writeText(dir.filePath(QStringLiteral("test.ini")), testIni(QStringLiteral("00000")) + QStringLiteral("[unit43]\ntabsheets=511\n"));
        QFile::copy(QStringLiteral(HALTRON_DATA_DIR "/haltron_de.lng"), dir.filePath(QStringLiteral("de.lng")));
        places = std::make_unique<widgets::WindowPlaces>(dir.filePath(QStringLiteral("windows.conf")));
        haltron = std::make_unique<app::Haltron>(time);
        const shell::StartEnvironment env{{QStringLiteral("haltron"), QStringLiteral("/i=test.ini")}, dir.path(), dir.path(), {}};
        ASSERT_TRUE(haltron->initModules(env));
        haltron->rememberPlaces(*places);
        haltron->createWindows();
        haltron->applyStartSettings();
    }
    void stop()
    {
        haltron->program().quit();
        time.advance(1000);
        haltron->program().finalize();
        haltron.reset();
        places.reset();
    }
    void TearDown() override
    {
        if (haltron) stop();
    }

    shell::MainWindow &main() { return haltron->program().mainWindow(); }
    monitorview::MonitorWindow &monitor() { return *haltron->monitorWindow(); }
    void showAt(const QSize &size)
    {
        main().resize(size);
        main().show();
        monitor().show();
        QApplication::processEvents();
    }
    // With HALTRON_SHOTS_DIR set, the main window is left there as a picture.
    void keepShot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("HALTRON_SHOTS_DIR");
        if (!folder.isEmpty()) main().grab().save(QDir(folder).filePath(name));
    }
    // Floors of the docked shaft that show at least in part.
    int floorsInView()
    {
        int count = 0;
        for (int floor = 0; floor < 40; ++floor)
            if (const auto *strip = haltron->shaftWindow()->floorStrip(floor); strip && !strip->visibleRegion().isEmpty()) ++count;
        return count;
    }
};

TEST_F(AppWindows, TheMonitorTabFitsAt1280x800)
{
    start();
    showAt(QSize(1280, 800));
    monitor().showTab(monitorview::MonitorWindow::MonitorTab);
    QApplication::processEvents();
    keepShot(QStringLiteral("haltron-1280x800.png"));
    const auto *page = qobject_cast<QScrollArea *>(monitor().pages()->currentWidget());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->verticalScrollBar()->maximum(), 0) << page->widget()->minimumSizeHint().height() << " in "
                                                       << page->viewport()->height();
    EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0);
}

TEST_F(AppWindows, AMaximisedWindowShowsMoreFloorsOfATallShaft)
{
    start();
    showAt(main().minimumSizeHint());
    haltron->shaftWindow()->buildShaft(main().reportPanel(), 15, {});
    QApplication::processEvents();
    const int atMinimum = floorsInView();
    main().showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(main().frameGeometry().size(), QApplication::primaryScreen()->availableSize());
    EXPECT_GT(floorsInView(), atMinimum);
    // The tool pages grow too.
    EXPECT_GT(monitor().width(), shell::ToolWindow::MinimumWidth + 200);
}

TEST_F(AppWindows, ARestartFindsThePlaceSplitterAndTabTheUserLeft)
{
    start();
    showAt(QSize(1200, 900));
    main().move(150, 60);
    main().splitter()->setSizes({500, 650});
    monitor().showTab(monitorview::MonitorWindow::EepromTab);
    const QList<int> split = main().splitter()->sizes();
    stop();

    start();
    main().showStartWindow();
    monitor().show();
    QApplication::processEvents();
    EXPECT_EQ(main().size(), QSize(1200, 900));
    EXPECT_EQ(main().pos(), QPoint(150, 60));
    EXPECT_EQ(main().splitter()->sizes(), split);
    EXPECT_EQ(monitor().currentTab(), monitorview::MonitorWindow::EepromTab);
}

TEST_F(AppWindows, ToolWindowsComeBackWhereTheyWere)
{
    start();
    showAt(QSize(1000, 700));
    auto *queue = haltron->queueWindow();
    auto *lines = haltron->lineDriverWindow();
    ASSERT_TRUE(queue && lines);
    queue->show();
    queue->setGeometry(1200, 300, 420, 380);
    lines->setGeometry(1300, 100, 300, 200);  // left closed
    haltron->lcdWindow()->show();
    haltron->lcdWindow()->move(900, 700);
    const QRect lcdPlace = haltron->lcdWindow()->geometry();
    stop();

    start();
    main().showStartWindow();
    queue = haltron->queueWindow();
    lines = haltron->lineDriverWindow();
    EXPECT_TRUE(queue->isVisible());
    EXPECT_EQ(queue->geometry(), QRect(1200, 300, 420, 380));
    EXPECT_FALSE(lines->isVisible());
    EXPECT_EQ(lines->geometry(), QRect(1300, 100, 300, 200));
    // The display mirror polls once open: it keeps its place but waits to be opened.
    EXPECT_FALSE(haltron->lcdWindow()->isVisible());
    EXPECT_EQ(haltron->lcdWindow()->geometry(), lcdPlace);
}

// Each tool window is a window of its own that a window manager decorates
// (a window, dialog or tool window, never frameless) with its title, and it
// has room to grow.
TEST_F(AppWindows, ToolWindowsAreWindowsWithTheirTitles)
{
    start();
    showAt(QSize(1000, 700));
    struct Case {
        const char *name;
        QWidget *window;
    };
    const Case cases[] = {
        {"port", haltron->portWindow()},
        {"queue", haltron->queueWindow()},
        {"line driver", haltron->lineDriverWindow()},
        {"phone book", haltron->phoneBookWindow()},
        {"port picker", haltron->portPickerDialog()},
        {"display mirror", haltron->lcdWindow()},
        {"chart", haltron->readingTabs()->chartWindow()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.window);
        c.window->show();
        QApplication::processEvents();
        EXPECT_TRUE(c.window->isWindow());
        EXPECT_FALSE(c.window->windowFlags() & Qt::FramelessWindowHint);
        const Qt::WindowType type = c.window->windowType();
        EXPECT_TRUE(type == Qt::Window || type == Qt::Dialog || type == Qt::Tool) << type;
        EXPECT_FALSE(c.window->windowTitle().trimmed().isEmpty());
        EXPECT_GT(c.window->maximumWidth(), c.window->minimumWidth());
        EXPECT_GT(c.window->maximumHeight(), c.window->minimumHeight());
        c.window->hide();
    }
}

// Every control of the main window and of each monitor tab is reached by Tab:
// buttons, check boxes, fields that take input (the lamps that take a click
// make themselves reachable: the lamp's own test).
TEST_F(AppWindows, EveryControlIsReachedByTab)
{
    start();
    showAt(QSize(1280, 800));
    haltron->shaftWindow()->buildShaft(main().reportPanel(), 3, {});
    const auto takesInput = [](QWidget *w) {
        if (!w->isVisible() || !w->isEnabled() || w->testAttribute(Qt::WA_TransparentForMouseEvents)) return false;
        if (auto *edit = qobject_cast<QLineEdit *>(w)) return !edit->isReadOnly();
        return qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w);
    };
    for (int tab = 0; tab < monitorview::MonitorWindow::TabCount; ++tab) {
        monitor().showTab(monitorview::MonitorWindow::Tab(tab));
        QApplication::processEvents();
        for (QWidget *w : main().findChildren<QWidget *>()) {
            if (!takesInput(w)) continue;
            const QString name = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
            const auto *button = qobject_cast<QAbstractButton *>(w);
            EXPECT_TRUE(w->focusPolicy() & Qt::TabFocus) << "tab " << tab << ": " << name.toStdString() << " "
                                                         << (button ? button->text().toStdString() : std::string());
        }
    }
}

// The main actions have keys: Ctrl+L links, F5 stops and runs the monitor, Ctrl+Q ends.
TEST_F(AppWindows, TheMainActionsHaveKeys)
{
    start();
    showAt(QSize(1280, 800));
    QApplication::setActiveWindow(&main());
    QSignalSpy links(main().linkButton(), &QToolButton::clicked);
    QTest::keyClick(&main(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(links.size(), 1);

    // RUN without a link asks whether to link now: the question is answered No.
    QString asked;
    const auto answerNo = [&asked] {
        QTimer::singleShot(0, [&asked] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                asked = box->text();
                box->reject();
            }
        });
    };
    QSignalSpy presses(monitor().stopButton(), &QPushButton::clicked);
    answerNo();
    QTest::keyClick(monitor().stopButton()->window(), Qt::Key_F5);
    EXPECT_EQ(presses.size(), 1);
    EXPECT_FALSE(asked.isEmpty());

    QApplication::setActiveWindow(&main());
    EXPECT_FALSE(haltron->program().controller().closing());
    QTest::keyClick(&main(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(haltron->program().controller().closing());
}

TEST_F(AppWindows, APlaceOffEveryScreenIsMovedBackOntoOne)
{
    start();
    showAt(QSize(1000, 700));
    main().move(4000, 3000);  // a second screen that is gone now
    stop();

    start();
    main().showStartWindow();
    QApplication::processEvents();
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(main().frameGeometry().topLeft())) << main().frameGeometry().x() << "," << main().frameGeometry().y();
    EXPECT_EQ(main().size(), QSize(1000, 700));
}

TEST_F(AppWindows, TheStatusBarNamesATypedDevicePath)
{
    testsupport::Pty line;
    ASSERT_FALSE(line.slave.isEmpty());
    start();
    showAt(QSize(1000, 700));
    haltron->port().setConfiguredDevice(line.slave);
    ASSERT_TRUE(haltron->port().openPort(1)) << haltron->port().lastOpenError().toStdString();
    EXPECT_EQ(main().panelText(shell::PanelPort), QLatin1Char(' ') + line.slave + QStringLiteral(" 19200 8N1"));
    haltron->port().closePort();
    EXPECT_EQ(main().panelText(shell::PanelPort), QStringLiteral(" CLOSED"));
}

}  // namespace
