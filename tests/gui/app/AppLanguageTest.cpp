// Every text the user reads comes from the language file: started with the
// English file, no window shows a German text; started with the German file,
// the same walk finds the familiar German texts.

#include "GuiTestSupport.h"
#include "TestApp.h"
#include "ProgramEnd.h"

#include "app/Haltron.h"
#include "comlink/PhoneBookWindow.h"
#include "comlink/PortPicker.h"
#include "comlink/PortWindow.h"
#include "core/Reports.h"
#include "monitorview/MonitorWindow.h"
#include "monitorview/ReadingTabs.h"
#include "monitorview/StatisticsWindow.h"
#include "panels/DisplayMirrorWindow.h"
#include "panels/LampWindow.h"
#include "panels/SessionPanelWindow.h"
#include "protocol/LineDriverWindow.h"
#include "protocol/QueueWindow.h"
#include "shaft/ShaftWindow.h"
#include "shell/HelpViewer.h"
#include "shell/MainWindow.h"
#include "widgets/Banner.h"
#include "shell/VersionWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// The entries of a language file in file order; in a list section the text is
// the entry's name.
using Entries = std::vector<std::pair<QString, QString>>;  // section/position -> text
Entries readTexts(const QString &fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << fileName.toStdString();
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    Entries entries;
    QString section;
    int position = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            section = line;
            position = 0;
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        const QString key = line.left(equals), value = line.mid(equals + 1);
        entries.emplace_back(section + QString::number(position++), value.isEmpty() ? key : value);
    }
    return entries;
}

// What marks a text as German: a text of the German file that the English file
// words differently, a German letter, or a common German word.
struct GermanTexts {
    std::set<QString> whole;  // entries compared as a whole text
    std::set<QString> parts;  // longer entries, also found inside a text
    GermanTexts()
    {
        const Entries de = readTexts(QStringLiteral(HALTRON_DATA_DIR "/haltron_de.lng"));
        const Entries en = readTexts(QStringLiteral(HALTRON_DATA_DIR "/haltron_en.lng"));
        EXPECT_EQ(de.size(), en.size()) << "the two language files differ in their entries";
        for (size_t i = 0; i < std::min(de.size(), en.size()); ++i) {
            EXPECT_EQ(de[i].first, en[i].first);
            const QString text = de[i].second.trimmed();
            if (text.isEmpty() || text == en[i].second.trimmed()) continue;
            whole.insert(text.toLower());
            if (text.size() >= 8 && !text.contains(QLatin1Char('%'))) parts.insert(text.toLower());
        }
    }
    bool isGerman(const QString &shown) const
    {
        static const QRegularExpression letters(QStringLiteral("[äöüÄÖÜß]"));
        static const std::set<QString> words{
            QStringLiteral("und"),      QStringLiteral("nicht"),      QStringLiteral("der"),      QStringLiteral("die"),
            QStringLiteral("das"),      QStringLiteral("ende"),       QStringLiteral("schliessen"), QStringLiteral("fehler"),
            QStringLiteral("holen"),    QStringLiteral("daten"),      QStringLiteral("aufzug"),   QStringLiteral("achtung"),
            QStringLiteral("hilfe"),    QStringLiteral("telefon"),    QStringLiteral("statistik"), QStringLiteral("schacht"),
            QStringLiteral("gestoppt"), QStringLiteral("verbindung"), QStringLiteral("verbindungs"), QStringLiteral("steuerung"),
            QStringLiteral("zustand"),  QStringLiteral("speichern"),  QStringLiteral("lesen"),    QStringLiteral("senden"),
            QStringLiteral("abbrechen"), QStringLiteral("funktion"),  QStringLiteral("sendepuffer"), QStringLiteral("puffer"),
            QStringLiteral("wahl"),     QStringLiteral("gruppe"),     QStringLiteral("etage"),    QStringLiteral("tür"),
            QStringLiteral("aus"),      QStringLiteral("ein"),        QStringLiteral("mit"),      QStringLiteral("von"),
            QStringLiteral("zeit"),     QStringLiteral("anzeige"),    QStringLiteral("löschen"),  QStringLiteral("wählen"),
            QStringLiteral("leeren"),   QStringLiteral("modus"),      QStringLiteral("telefonbuch"), QStringLiteral("liste"),
            QStringLiteral("bitte"),    QStringLiteral("warten"),     QStringLiteral("keine"),    QStringLiteral("kein"),
            QStringLiteral("schliessen"), QStringLiteral("übertragung"), QStringLiteral("zähler"), QStringLiteral("neu"),
            QStringLiteral("alle"),     QStringLiteral("für"),        QStringLiteral("wird"),     QStringLiteral("ist"),
            QStringLiteral("quittierung"), QStringLiteral("gesamt"),  QStringLiteral("kennung"),  QStringLiteral("rufe"),
            QStringLiteral("fahrten"),  QStringLiteral("nummer"),     QStringLiteral("sichern"),  QStringLiteral("gerät"),
            QStringLiteral("warte"),    QStringLiteral("auf"),        QStringLiteral("zu"),       QStringLiteral("oder"),
            QStringLiteral("sprache"),  QStringLiteral("programm")};
        const QString text = shown.trimmed().toLower();
        if (text.isEmpty()) return false;
        if (text.contains(letters)) return true;
        if (whole.count(text)) return true;
        for (const QString &part : parts)
            if (text.contains(part)) return true;
        static const QRegularExpression nonLetters(QStringLiteral("[^a-zäöüß]+"));
        for (const QString &word : text.split(nonLetters, Qt::SkipEmptyParts))
            if (words.count(word)) return true;
        return false;
    }
};

// A text a window shows, named by the widget that shows it.
struct Shown {
    QString where;
    QString text;
};

QString widgetName(const QWidget *widget)
{
    const QString name = widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className()) + (name.isEmpty() ? QString() : QLatin1Char('#') + name);
}

// The texts of a window and its children: titles, captions, labels, tool tips,
// place holders, list items and table headers.
std::vector<Shown> shownTexts(QWidget *window, const QString &label)
{
    std::vector<Shown> shown;
    const auto add = [&shown, &label](const QWidget *widget, const QString &what, const QString &text) {
        if (!text.trimmed().isEmpty()) shown.push_back({label + QStringLiteral(": ") + widgetName(widget) + QLatin1Char(' ') + what, text});
    };
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *widget : widgets) {
        if (widget->isWindow()) add(widget, QStringLiteral("title"), widget->windowTitle());
        add(widget, QStringLiteral("tooltip"), widget->toolTip());
        if (auto *l = qobject_cast<QLabel *>(widget)) add(widget, QStringLiteral("text"), l->text());
        if (auto *b = qobject_cast<QAbstractButton *>(widget)) add(widget, QStringLiteral("text"), b->text());
        if (auto *g = qobject_cast<QGroupBox *>(widget)) add(widget, QStringLiteral("title"), g->title());
        if (auto *e = qobject_cast<QLineEdit *>(widget)) add(widget, QStringLiteral("placeholder"), e->placeholderText());
        if (auto *bar = qobject_cast<QTabBar *>(widget))
            for (int i = 0; i < bar->count(); ++i) {
                add(widget, QStringLiteral("tab"), bar->tabText(i));
                add(widget, QStringLiteral("tab tooltip"), bar->tabToolTip(i));
            }
        if (auto *c = qobject_cast<QComboBox *>(widget))
            for (int i = 0; i < c->count(); ++i) add(widget, QStringLiteral("item"), c->itemText(i));
        if (auto *h = qobject_cast<QHeaderView *>(widget); h && h->model())
            for (int i = 0; i < h->count(); ++i)
                add(widget, QStringLiteral("header"), h->model()->headerData(i, h->orientation()).toString());
        if (auto *t = qobject_cast<QTableWidget *>(widget))
            for (int r = 0; r < t->rowCount(); ++r)
                for (int c = 0; c < t->columnCount(); ++c)
                    if (const QTableWidgetItem *item = t->item(r, c)) add(widget, QStringLiteral("cell"), item->text());
    }
    return shown;
}

struct AppLanguage : ::testing::Test {
    QTemporaryDir dir;
    core::VirtualTime time;
    std::unique_ptr<app::Haltron> haltron;

    void SetUp() override { testsupport::testApp<QApplication>(); }
    void TearDown() override { endProgram(haltron, time); }

    // The program as main() starts it, with the given language file of the data folder.
    void start(const QString &languageFile)
    {
        core::reports().reset();
        QString ini = testIni(QStringLiteral("00000")) + QStringLiteral("[unit43]\ntabsheets=511\n");
        ini.replace(QStringLiteral("language=de.lng"), QStringLiteral("language=") + languageFile);
        ini.replace(QStringLiteral("helpfile=haltron.html\n"), QStringLiteral("helpfile=haltron.html\ntelefonbuch=telefonbuch.txt\n"));
        // Names the user wrote are no texts of the program: these read the same in both languages.
        writeText(dir.filePath(QStringLiteral("telefonbuch.txt")), QStringLiteral("Haltron-Sim(4711)\nQRX A1(0301234567)\n"));
        writeText(dir.filePath(QStringLiteral("test.ini")), ini);
        QFile::copy(QStringLiteral(HALTRON_DATA_DIR "/") + languageFile, dir.filePath(languageFile));
        haltron = std::make_unique<app::Haltron>(time);
        const shell::StartEnvironment env{{QStringLiteral("haltron"), QStringLiteral("/i=test.ini")}, dir.path(), dir.path(), {}};
        ASSERT_TRUE(haltron->initModules(env));
        haltron->createWindows();
        haltron->applyStartSettings();
    }

    // Opens every window, each tab of the monitor in front once, and gathers what they show.
    std::vector<Shown> walkEveryWindow()
    {
        std::vector<Shown> shown;
        const auto take = [&shown](QWidget *window, const char *label) {
            EXPECT_TRUE(window) << label;
            if (!window) return;
            window->show();
            QApplication::processEvents();
            for (Shown &s : shownTexts(window, QString::fromLatin1(label))) shown.push_back(std::move(s));
        };
        shell::MainWindow &main = haltron->program().mainWindow();
        main.resize(1200, 900);
        main.showStartWindow();
        monitorview::MonitorWindow *monitor = haltron->monitorWindow();
        EXPECT_TRUE(monitor);
        if (monitor) {
            monitor->show();
            for (int tab = 0; tab < monitorview::MonitorWindow::TabCount; ++tab) {
                monitor->showTab(monitorview::MonitorWindow::Tab(tab));
                QApplication::processEvents();
                take(monitor, "monitor tab");
            }
        }
        haltron->shaftWindow()->buildShaft(main.reportPanel(), 6, {});
        take(haltron->shaftWindow(), "shaft");
        take(haltron->portWindow(), "port window");
        take(haltron->queueWindow(), "queue window");
        take(haltron->lineDriverWindow(), "line driver window");
        take(haltron->phoneBookWindow(), "phone book");
        take(haltron->portPickerDialog(), "port picker");
        take(haltron->lampWindow(), "lamp window");
        take(haltron->sessionPanel(), "session panel");
        take(haltron->lcdWindow(), "display mirror");
        take(haltron->readingTabs() ? haltron->readingTabs()->chartWindow() : nullptr, "statistics chart");
        take(&haltron->program().versionWindow(), "version window");
        // The version list's labels; the values are paths and numbers.
        for (const QString &line : haltron->program().versionWindow().versionLines()->toPlainText().split(QLatin1Char('\n')))
            shown.push_back({QStringLiteral("version window: line"), line.section(QLatin1Char(':'), 0, 0)});
        main.showHelp(QStringLiteral("Contents"));
        take(main.helpViewer(), "help viewer");
        take(&main, "main window");
        // The banner draws its words instead of holding them in a label.
        shown.push_back({QStringLiteral("main window: banner"), main.banner()->subtitle()});
        return shown;
    }
};

TEST_F(AppLanguage, WithTheEnglishFileNoWindowShowsAGermanText)
{
    const GermanTexts german;
    start(QStringLiteral("haltron_en.lng"));
    const std::vector<Shown> shown = walkEveryWindow();
    EXPECT_GT(shown.size(), 100u);
    std::set<QString> reported;
    for (const Shown &s : shown)
        if (german.isGerman(s.text) && reported.insert(s.where + s.text).second)
            ADD_FAILURE() << s.where.toStdString() << ": \"" << s.text.toStdString() << '"';
}

TEST_F(AppLanguage, WithTheGermanFileTheSameWalkFindsTheGermanTexts)
{
    const GermanTexts german;
    start(QStringLiteral("haltron_de.lng"));
    const std::vector<Shown> shown = walkEveryWindow();
    std::set<QString> texts;
    int germanCount = 0;
    for (const Shown &s : shown) {
        texts.insert(s.text);
        if (german.isGerman(s.text)) ++germanCount;
    }
    for (const char *familiar : {"Ende", "Fehler", "Telefon", "Statistik", "schliessen", "Hilfe", "monitor gestoppt !"})
        EXPECT_TRUE(texts.count(QString::fromUtf8(familiar))) << familiar;
    EXPECT_GT(germanCount, 50);
}

}  // namespace
