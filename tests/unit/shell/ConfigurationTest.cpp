#include "ShellTestSupport.h"

#include "shell/BuildVersion.h"

using shell::Configuration;

namespace {

struct SwitchCase {
    QStringList params;
    const char *switchText;
    const char *expected;
};

}  // namespace

class ConfigurationTest : public ShellFixture {};

TEST_F(ConfigurationTest, ParamValueMatchesSwitchAtStartOfParameterFromTheFirstOn)
{
    const SwitchCase cases[] = {
        {{"/batch"}, "/b", "atch"},
        {{"/Batch"}, "/b", ""},
        {{"/batchx"}, "/b", "atchx"},
        {{"/bx", "/batch"}, "/b", "x"},                   // the first match decides
        {{"/f=/var/log/batch.log", "/batch"}, "/b", "atch"},  // a path value does not count
        {{"/t=0815", "/c=Wartung Mai"}, "/c=", "Wartung Mai"},
        {{"/m=hpz"}, "/i=", ""},
        {{}, "/b", ""},
        {{"/i="}, "/i=", ""},
    };
    for (const auto &c : cases) {
        const Configuration &cfg = start(c.params);
        EXPECT_EQ(cfg.paramValue(QLatin1String(c.switchText)), QLatin1String(c.expected))
            << c.params.join(' ').toStdString() << " " << c.switchText;
    }
}

TEST_F(ConfigurationTest, ParamValueIgnoresTheProgramPathAndCutsLongValues)
{
    config = std::make_unique<Configuration>(time, reports);
    const QString longValue(300, QLatin1Char('x'));
    config->initConfiguration({{QStringLiteral("/bin/haltron"), QStringLiteral("/c=") + longValue}, tmp.path(), {}, {}});
    EXPECT_EQ(config->paramValue(QStringLiteral("/b")), QString());
    EXPECT_EQ(config->paramValue(QStringLiteral("/c=")).size(), 255);
}

TEST_F(ConfigurationTest, IniFileIsLookedForInWorkingDirThenUserConfigThenDelivered)
{
    write(QStringLiteral("delivered/haltron.ini"), QStringLiteral("[machine]\ntype=delivered\n"));
    const QString delivered = path(QStringLiteral("delivered/haltron.ini"));
    write(QStringLiteral("home/.config/haltron/haltron.ini"), QStringLiteral("[machine]\ntype=home\n"));
    EXPECT_EQ(start({}, delivered).iniFileName(), path(QStringLiteral("home/.config/haltron/haltron.ini")));
    write(QStringLiteral("haltron.ini"), QStringLiteral("[machine]\ntype=work\n"));
    const Configuration &cfg = start({}, delivered);
    EXPECT_EQ(cfg.iniFileName(), path(QStringLiteral("haltron.ini")));
    EXPECT_EQ(cfg.iniMachine(), QStringLiteral("WORK"));
}

namespace {

// XDG places unset for the test, restored after it.
struct NoXdgPlaces {
    const QByteArray state = qgetenv("XDG_STATE_HOME"), data = qgetenv("XDG_DATA_HOME");
    NoXdgPlaces()
    {
        qunsetenv("XDG_STATE_HOME");
        qunsetenv("XDG_DATA_HOME");
    }
    ~NoXdgPlaces()
    {
        if (!state.isEmpty()) qputenv("XDG_STATE_HOME", state);
        if (!data.isEmpty()) qputenv("XDG_DATA_HOME", data);
    }
};

const QString DeliveredText = QStringLiteral(
    "; delivered\n[files]\nbase=\nDataDir=$(BASE)\nSystemDir=$(BASE)\nFilesDir=$(BASE)/files\nDebugDir=$(BASE)/log\n"
    "ExpFilesDir=$(BASE)/export\nTelefonBuch=telefonbuch.txt\nDefaultFile=default.smb\nFehler=fehler.txt\n[machine]\ntype=QRX\n"
    "[comport]\nport=1\n[time]\nreset_timeout=5\n"
    "[logfiles]\nlogonfile=$(BASE)/log/logon.log\nmainlogfile=$(BASE)/log/haltron.log\n");

}  // namespace

// The user's start from the delivered INI: an INI of their own that holds only
// what the user changed, read over the delivered one; logs and changed files
// in the user's folders; data files from the delivered place unless the user
// put their own there. The delivered INI stays untouched.
TEST_F(ConfigurationTest, TheUsersIniHoldsOnlyTheirChangesOverTheDelivered)
{
    NoXdgPlaces places;
    write(QStringLiteral("share/haltron/haltron.ini"), DeliveredText);
    write(QStringLiteral("share/haltron/telefonbuch.txt"), QStringLiteral("Wartung;0815\n"));
    write(QStringLiteral("share/haltron/fehler.txt"), QStringLiteral("[Id]\nversion=1\n"));
    write(QStringLiteral("share/haltron/files/default.smb"), QStringLiteral("image"));
    const QString delivered = path(QStringLiteral("share/haltron/haltron.ini"));

    const Configuration &cfg = start({}, delivered);
    const QString userIni = path(QStringLiteral("home/.config/haltron/haltron.ini"));
    ASSERT_EQ(cfg.iniFileName(), userIni);
    EXPECT_EQ(readAll(delivered), DeliveredText);
    EXPECT_TRUE(core::IniFile(userIni).sections().isEmpty()) << readAll(userIni).toStdString();
    EXPECT_EQ(cfg.getSystemDir(), path(QStringLiteral("share/haltron")));
    EXPECT_EQ(cfg.getPhoneBookFile(), path(QStringLiteral("home/.local/share/haltron/telefonbuch.txt")));
    EXPECT_EQ(readAll(cfg.getPhoneBookFile()), QStringLiteral("Wartung;0815\n"));
    EXPECT_EQ(cfg.getDefaultFile(), path(QStringLiteral("share/haltron/files/default.smb")));
    EXPECT_EQ(cfg.getErrorFile(), path(QStringLiteral("share/haltron/fehler.txt")));
    EXPECT_EQ(cfg.getFilesDir(), path(QStringLiteral("home/.local/share/haltron/files")));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("home/.local/state/haltron/log/haltron.log"))).isFile());
    // A tree's INI names no version: the program's own stands in.
    EXPECT_EQ(cfg.mainIni().readString(QStringLiteral("Version Info Keys"), QStringLiteral("FileVersion")),
              QStringLiteral(HALTRON_FILE_VERSION));

    // The user's changes win; what the user never set follows the delivery.
    write(QStringLiteral("home/.config/haltron/haltron.ini"), QStringLiteral("[COMPORT]\nport=3\n"));
    write(QStringLiteral("share/haltron/haltron.ini"),
          QString(DeliveredText).replace(QStringLiteral("type=QRX"), QStringLiteral("type=HPZ")) +
              QStringLiteral("[Version Info Keys]\nFileVersion=9.1.0.0\n"));
    write(QStringLiteral("home/.local/share/haltron/telefonbuch.txt"), QStringLiteral("Eigen;1\n"));
    write(QStringLiteral("home/.local/share/haltron/fehler.txt"), QStringLiteral("[Id]\nversion=eigen\n"));
    const Configuration &next = start({}, delivered);
    EXPECT_EQ(next.iniFileName(), userIni);
    EXPECT_EQ(next.getComPort(), 3);
    EXPECT_EQ(next.iniMachine(), QStringLiteral("HPZ"));
    EXPECT_EQ(next.mainIni().readString(QStringLiteral("Version Info Keys"), QStringLiteral("FileVersion")), QStringLiteral("9.1.0.0"));
    EXPECT_EQ(readAll(next.getPhoneBookFile()), QStringLiteral("Eigen;1\n"));
    EXPECT_EQ(next.getErrorFile(), path(QStringLiteral("home/.local/share/haltron/fehler.txt")));
    EXPECT_EQ(readAll(userIni), QStringLiteral("[COMPORT]\nport=3\n"));

    // An INI named on the command line is read alone, as written.
    write(QStringLiteral("own.ini"), QStringLiteral("[machine]\ntype=own\n"));
    const Configuration &given = start({QStringLiteral("/i=own.ini")}, delivered);
    EXPECT_EQ(given.iniMachine(), QStringLiteral("OWN"));
    EXPECT_FALSE(given.mainIni().valueExists(QStringLiteral("comport"), QStringLiteral("port")));

    // A home that cannot be written keeps the delivered INI.
    QDir(path(QStringLiteral("home/.config"))).removeRecursively();
    write(QStringLiteral("home/.config"), QStringLiteral("a file where the folder belongs"));
    EXPECT_EQ(start({}, delivered).iniFileName(), delivered);
}

namespace {

// What an earlier first start left: the whole delivered INI of its version
// (reset_timeout=4 then) with the user's places, and what the user changed since.
QString earlierFullCopy(const QString &deliveredFolder, const QString &home, const QString &version, const QString &userChanges)
{
    core::IniFile ini;
    ini.parse(QString(DeliveredText).replace(QStringLiteral("reset_timeout=5"), QStringLiteral("reset_timeout=4")) + userChanges);
    const QString data = home + QStringLiteral("/.local/share/haltron"), logs = home + QStringLiteral("/.local/state/haltron/log");
    const QString files = QStringLiteral("files");
    ini.writeString(files, QStringLiteral("base"), deliveredFolder);
    ini.writeString(files, QStringLiteral("DataDir"), data);
    ini.writeString(files, QStringLiteral("FilesDir"), data + QStringLiteral("/files"));
    ini.writeString(files, QStringLiteral("ExpFilesDir"), data + QStringLiteral("/export"));
    ini.writeString(files, QStringLiteral("DebugDir"), logs);
    ini.writeString(QStringLiteral("logfiles"), QStringLiteral("logonfile"), logs + QStringLiteral("/logon.log"));
    ini.writeString(QStringLiteral("logfiles"), QStringLiteral("mainlogfile"), logs + QStringLiteral("/haltron.log"));
    ini.writeString(QStringLiteral("Version Info Keys"), QStringLiteral("FileVersion"), version);
    return QStringLiteral("; Made from %1/haltron.ini at the first start; yours to change.\n\n").arg(deliveredFolder) + ini.toText();
}

// Every key of `expected` with its value in `actual`, and no other.
void expectSameKeys(const core::IniFile &actual, const QString &expectedText)
{
    core::IniFile expected;
    expected.parse(expectedText);
    int count = 0;
    for (const QString &section : actual.sections()) count += int(actual.keys(section).size());
    int expectedCount = 0;
    for (const QString &section : expected.sections())
        for (const QString &key : expected.keys(section)) {
            ++expectedCount;
            EXPECT_EQ(actual.readString(section, key, QStringLiteral("<missing>")), expected.readString(section, key)) << section.toStdString() << "/" << key.toStdString();
        }
    EXPECT_EQ(count, expectedCount) << actual.toText().toStdString();
}

}  // namespace

// An earlier full copy is reduced once to the keys that differ from what that
// version delivered; the copy is kept as a backup, and copied data files the
// user never changed give way to the delivered ones.
TEST_F(ConfigurationTest, AnEarlierFullCopyIsReducedOnceAndKeptAsABackup)
{
    NoXdgPlaces places;
    const QString home = path(QStringLiteral("home"));
    const QString delivered = path(QStringLiteral("share/haltron/haltron.ini"));
    const QString userIni = path(QStringLiteral("home/.config/haltron/haltron.ini"));
    const QString userData = path(QStringLiteral("home/.local/share/haltron"));
    write(QStringLiteral("share/haltron/haltron.ini"), DeliveredText + QStringLiteral("[Version Info Keys]\nFileVersion=0.2.0.0\n"));
    write(QStringLiteral("share/haltron/fehler.txt"), QStringLiteral("[Id]\nversion=2\n"));
    write(QStringLiteral("share/haltron/files/default.smb"), QStringLiteral("image 2"));
    // 0.1.0.0 delivered reset_timeout=4 and other data files.
    write(QStringLiteral("share/haltron/earlier/0.1.0.0/haltron.ini"),
          QString(DeliveredText).replace(QStringLiteral("reset_timeout=5"), QStringLiteral("reset_timeout=4")));
    write(QStringLiteral("share/haltron/earlier/0.1.0.0/fehler.txt"), QStringLiteral("[Id]\nversion=1\n"));
    write(QStringLiteral("share/haltron/earlier/0.1.0.0/files/default.smb"), QStringLiteral("image 1"));

    struct Case {
        const char *version;        // the copy's FileVersion
        const char *userFault;      // the user's copy of fehler.txt
        const char *expectedIni;    // the user's INI after the start
        const char *expectedFaults; // the fault file then read
        bool faultsMovedAside;
    };
    const Case cases[] = {
        // Known version: its own defaults (reset_timeout=4) drop out, so the new one arrives.
        {"0.1.0.0", "[Id]\nversion=1\n", "[comport]\nport=3\n[machine]\nname=Lift-\n", "share/haltron/fehler.txt", true},
        // A fault file the user edited stays the one read.
        {"0.1.0.0", "[Id]\nversion=eigen\n", "[comport]\nport=3\n[machine]\nname=Lift-\n", "home/.local/share/haltron/fehler.txt", false},
        // Unknown version (and one that is no file name): compared with what is delivered now.
        {"../../x", "[Id]\nversion=2\n", "[comport]\nport=3\n[time]\nreset_timeout=4\n[machine]\nname=Lift-\n", "share/haltron/fehler.txt", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.userFault);
        QDir(path(QStringLiteral("home"))).removeRecursively();
        const QString copy = earlierFullCopy(path(QStringLiteral("share/haltron")), home, QLatin1String(c.version),
                                             QStringLiteral("[comport]\nport=3\n[machine]\nname=Lift-\n"));
        write(QStringLiteral("home/.config/haltron/haltron.ini"), copy);
        write(QStringLiteral("home/.local/share/haltron/fehler.txt"), QLatin1String(c.userFault));
        write(QStringLiteral("home/.local/share/haltron/files/default.smb"), QStringLiteral("image 1 mine"));

        const Configuration &cfg = start({}, delivered);
        EXPECT_EQ(cfg.iniFileName(), userIni);
        expectSameKeys(core::IniFile(userIni), QLatin1String(c.expectedIni));
        EXPECT_EQ(cfg.getComPort(), 3);
        EXPECT_EQ(cfg.mainIni().readString(QStringLiteral("Version Info Keys"), QStringLiteral("FileVersion")), QStringLiteral("0.2.0.0"));
        EXPECT_EQ(cfg.getErrorFile(), path(QLatin1String(c.expectedFaults)));
        // The user's own parameter set was changed, so it stays.
        EXPECT_EQ(cfg.getDefaultFile(), userData + QStringLiteral("/files/default.smb"));

        const QString tag = QLatin1String(c.version).startsWith(QLatin1Char('.')) ? QStringLiteral("earlier") : QLatin1String(c.version);
        EXPECT_EQ(readAll(userIni + QLatin1Char('.') + tag + QStringLiteral(".bak")), copy);
        EXPECT_EQ(QFileInfo::exists(userData + QStringLiteral("/fehler.txt.") + tag + QStringLiteral(".bak")), c.faultsMovedAside);
        EXPECT_EQ(QDir(path(QStringLiteral("home/.config/haltron"))).entryList(QDir::Files).size(), 2);

        // Once: the next start reads the reduced INI as it is.
        const QString after = readAll(userIni);
        start({}, delivered);
        EXPECT_EQ(readAll(userIni), after);
        EXPECT_EQ(QDir(path(QStringLiteral("home/.config/haltron"))).entryList(QDir::Files).size(), 2);
    }
}

TEST_F(ConfigurationTest, RelativeIniSwitchIsTakenFromWorkingDir)
{
    write(QStringLiteral("sub/my.ini"), QStringLiteral("[machine]\ntype=hpz\n"));
    const Configuration &cfg = start({QStringLiteral("/i=sub/my.ini")});
    EXPECT_TRUE(cfg.iniOk());
    EXPECT_EQ(cfg.iniFileName(), path(QStringLiteral("sub/my.ini")));
}

TEST_F(ConfigurationTest, WithoutIniEverythingIsEmptyAndTheSearchIsNamed)
{
    write(QStringLiteral("haltron.ini"), QStringLiteral("[machine]\ntype=HPZ\n"));
    const Configuration &cfg = start({QStringLiteral("/i=missing.ini")});
    EXPECT_FALSE(cfg.iniOk());
    EXPECT_EQ(cfg.iniFileName(), QString());
    EXPECT_EQ(cfg.searchedIniFiles(), QStringList{path(QStringLiteral("missing.ini"))});
    EXPECT_EQ(cfg.iniMachine(), QString());
    EXPECT_EQ(cfg.dataDir(), QString());
    EXPECT_EQ(cfg.languageText(QStringLiteral("main"), QStringLiteral("32")), QString());
    EXPECT_EQ(cfg.mainLog(), nullptr);
    EXPECT_FALSE(reports.reportWrite);
}

TEST_F(ConfigurationTest, MachineTypeFromSwitchThenKeyThenDefault)
{
    EXPECT_EQ(startWith(QStringLiteral("[machine]\ntype=QRX\n"), {QStringLiteral("/m=hpz")}).iniMachine(), QStringLiteral("HPZ"));
    EXPECT_EQ(startWith(QStringLiteral("[MACHINE]\nTYPE=hpz\n")).iniMachine(), QStringLiteral("HPZ"));
    EXPECT_EQ(startWith(QStringLiteral("[files]\n")).iniMachine(), QStringLiteral("QRX"));
}

TEST_F(ConfigurationTest, BaseIsTheIniFoldersUnlessAbsolute)
{
    write(QStringLiteral("conf/a.ini"), QStringLiteral("[files]\nbase=\nDataDir=$(BASE)/data\n"));
    const Configuration &empty = start({QStringLiteral("/i=conf/a.ini")});
    EXPECT_EQ(empty.baseDir(), path(QStringLiteral("conf")));
    EXPECT_EQ(empty.getDataDir(), path(QStringLiteral("conf/data")));

    write(QStringLiteral("conf/a.ini"), QStringLiteral("[files]\nbase=../shared\nDataDir=$(BASE)\n"));
    EXPECT_EQ(start({QStringLiteral("/i=conf/a.ini")}).baseDir(), path(QStringLiteral("shared")));

    write(QStringLiteral("conf/a.ini"), QStringLiteral("[files]\nbase=/opt/lift\nDataDir=$(BASE)/d\nSystemDir=sys\n"));
    const Configuration &abs = start({QStringLiteral("/i=conf/a.ini")});
    EXPECT_EQ(abs.baseDir(), QStringLiteral("/opt/lift"));
    EXPECT_EQ(abs.getDataDir(), QStringLiteral("/opt/lift/d"));
    // A directory without $(BASE) is taken from the working folder.
    EXPECT_EQ(abs.getSystemDir(), path(QStringLiteral("sys")));
}

TEST_F(ConfigurationTest, ExpandBaseReplacesTheFirstMarkerInAnyCase)
{
    const Configuration &cfg = startWith(QStringLiteral("[files]\nbase=/b\n"));
    EXPECT_EQ(cfg.expandBase(QStringLiteral("$(base)/x")), QStringLiteral("/b/x"));
    EXPECT_EQ(cfg.expandBase(QStringLiteral("$(BASE)/x/$(BASE)")), QStringLiteral("/b/x/$(BASE)"));
    EXPECT_EQ(cfg.expandBase(QStringLiteral("a$(Base)")), QStringLiteral("a/b"));
    EXPECT_EQ(cfg.expandBase(QStringLiteral("/plain/x")), QStringLiteral("/plain/x"));
    EXPECT_EQ(cfg.expandBase(QString()), QString());
}

TEST_F(ConfigurationTest, TestAbsoluteJoinsRelativeNamesToTheDirectory)
{
    const Configuration &cfg = startWith(QStringLiteral("[files]\nbase=/b\n[logfiles]\nmainlogfile=main.log\nreports=1\n"));
    struct { const char *dir, *name, *expected; } cases[] = {
        {"/sys", "lang.ini", "/sys/lang.ini"},
        {"/sys", "/x/lang.ini", "/x/lang.ini"},
        {"/sys", "", "/sys/"},
        {"$(BASE)/sys", "$(base)/y", "/b/y"},
        {"$(BASE)/sys", "z", "/b/sys/z"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cfg.testAbsolute(QLatin1String(c.dir), QLatin1String(c.name)), QLatin1String(c.expected)) << c.dir << " " << c.name;
    // Without a directory a relative name stays in the working folder, never at the root.
    EXPECT_EQ(cfg.testAbsolute(QString(), QStringLiteral("f.txt")), path(QStringLiteral("f.txt")));
    EXPECT_TRUE(lines(QStringLiteral("main.log")).contains(QStringLiteral("*** TestAbsolute: /sys/lang.ini")));
}

TEST_F(ConfigurationTest, SectionsAndKeysMatchWithoutRegardToCase)
{
    const Configuration &cfg = startWith(QStringLiteral(
        "[FILES]\nDATADIR=/d\nfehler=faults.txt\nTELEFONBUCH=book.txt\n[LOGFILES]\nLogOnFile=logon.log\n[COMPORT]\nPORT=3\n"));
    EXPECT_EQ(cfg.getErrorFile(), QStringLiteral("/d/faults.txt"));
    EXPECT_EQ(cfg.getPhoneBookFile(), QStringLiteral("/d/book.txt"));
    EXPECT_EQ(cfg.getComPort(), 3);
    ASSERT_NE(cfg.logOnLog(), nullptr);
    EXPECT_TRUE(cfg.logOnLog()->open());
}

TEST_F(ConfigurationTest, FileGettersUseTheirDirectoriesAndDefaults)
{
    const Configuration &cfg = startWith(QStringLiteral(
        "[files]\nbase=/b\nSystemDir=$(BASE)/sys\nhelpdir=$(BASE)/help\nFilesDir=$(BASE)/files\n"
        "helpfile=h.html\nDefaultFile=d.smb\nlanguage=de.lng\n"));
    EXPECT_EQ(cfg.getHelpFile(), QStringLiteral("/b/help/h.html"));
    EXPECT_EQ(cfg.getDefaultFile(), QStringLiteral("/b/files/d.smb"));
    EXPECT_EQ(cfg.getSysModFile(), QStringLiteral("/b/sys/sysmod.sys"));
    EXPECT_EQ(cfg.getLanguageFile(), QStringLiteral("/b/sys/de.lng"));
    EXPECT_EQ(cfg.getSysLn(), QStringLiteral("lnd"));
    EXPECT_EQ(cfg.getSysHint(), QStringLiteral("hint"));
    EXPECT_EQ(cfg.getComPort(), 1);
}

// A language file named in the INI wins; without one the desktop's language picks
// the delivered file, and the help follows the texts where it has that language.
TEST_F(ConfigurationTest, TheLanguageComesFromTheIniElseFromTheDesktop)
{
    write(QStringLiteral("sys/haltron_de.lng"), QStringLiteral("[main]\n32=nicht verbunden\n"));
    write(QStringLiteral("sys/haltron_en.lng"), QStringLiteral("[main]\n32=not linked\n"));
    write(QStringLiteral("help/haltron.html"), QStringLiteral("<p>Hilfe</p>"));
    write(QStringLiteral("help/haltron_en.html"), QStringLiteral("<p>Help</p>"));
    struct { const char *language, *desktop, *file, *help, *text; } cases[] = {
        {"", "de", "haltron_de.lng", "haltron.html", "nicht verbunden"},
        {"", "en", "haltron_en.lng", "haltron_en.html", "not linked"},
        {"", "fr", "haltron_en.lng", "haltron_en.html", "not linked"},
        {"", "", "haltron_en.lng", "haltron_en.html", "not linked"},
        {"haltron_de.lng", "en", "haltron_de.lng", "haltron.html", "nicht verbunden"},
        {"haltron_en.lng", "de", "haltron_en.lng", "haltron_en.html", "not linked"},
    };
    for (const auto &c : cases) {
        write(QStringLiteral("test.ini"), QStringLiteral("[files]\nbase=%1\nSystemDir=$(BASE)/sys\nhelpdir=$(BASE)/help\n"
                                                         "helpfile=haltron.html\nlanguage=%2\n")
                                              .arg(tmp.path(), QLatin1String(c.language)));
        shell::StartEnvironment env = environment({QStringLiteral("/i=test.ini")});
        env.desktopLanguage = QLatin1String(c.desktop);
        config = std::make_unique<Configuration>(time, reports);
        config->initConfiguration(env);
        const QString label = QStringLiteral("%1/%2").arg(QLatin1String(c.language), QLatin1String(c.desktop));
        EXPECT_EQ(QFileInfo(config->getLanguageFile()).fileName(), QLatin1String(c.file)) << label.toStdString();
        EXPECT_EQ(QFileInfo(config->getHelpFile()).fileName(), QLatin1String(c.help)) << label.toStdString();
        EXPECT_EQ(config->languageText(QStringLiteral("main"), 32), QLatin1String(c.text)) << label.toStdString();
    }
    // Without the English file every desktop gets the German texts.
    QFile::remove(path(QStringLiteral("sys/haltron_en.lng")));
    shell::StartEnvironment env = environment({QStringLiteral("/i=test.ini")});
    env.desktopLanguage = QStringLiteral("en");
    write(QStringLiteral("test.ini"), QStringLiteral("[files]\nbase=%1\nSystemDir=$(BASE)/sys\nlanguage=\n").arg(tmp.path()));
    config = std::make_unique<Configuration>(time, reports);
    config->initConfiguration(env);
    EXPECT_EQ(QFileInfo(config->getLanguageFile()).fileName(), QStringLiteral("haltron_de.lng"));
}

TEST_F(ConfigurationTest, ErrorFileNameIsFixedAtTheFirstRequest)
{
    Configuration &cfg = startWith(QStringLiteral("[files]\nDataDir=/d\nFehler=a.txt\n"));
    EXPECT_EQ(cfg.getErrorFile(), QStringLiteral("/d/a.txt"));
    cfg.mainIni().writeString(QStringLiteral("files"), QStringLiteral("Fehler"), QStringLiteral("b.txt"));
    EXPECT_EQ(cfg.getErrorFile(), QStringLiteral("/d/a.txt"));
}

TEST_F(ConfigurationTest, LanguageTextFallsBackToTheIdentAndIsTraced)
{
    write(QStringLiteral("de.lng"), QStringLiteral("[main]\n32=nicht verbunden\n"));
    const Configuration &cfg = startWith(QStringLiteral(
        "[files]\nSystemDir=.\nlanguage=de.lng\n[logfiles]\nmainlogfile=main.log\nreports=1\n"));
    EXPECT_EQ(cfg.languageText(QStringLiteral("MAIN"), QStringLiteral("32")), QStringLiteral("nicht verbunden"));
    EXPECT_EQ(cfg.languageText(QStringLiteral("main"), 99), QStringLiteral("99"));
    EXPECT_EQ(cfg.languageText(QStringLiteral("Id"), QStringLiteral("version")), QStringLiteral("version"));
    EXPECT_TRUE(lines(QStringLiteral("main.log")).contains(QStringLiteral("*** language>[MAIN,32]=nicht verbunden")));

    // No language file, or no name (which leaves only the folder): the ident itself.
    EXPECT_EQ(startWith(QStringLiteral("[files]\n")).languageText(QStringLiteral("main"), QStringLiteral("33")), QStringLiteral("33"));
    EXPECT_EQ(startWith(QStringLiteral("[files]\nSystemDir=.\n")).languageText(QStringLiteral("main"), QStringLiteral("32")), QStringLiteral("32"));
}

TEST_F(ConfigurationTest, DirectoryReportListsTenRightAlignedLabels)
{
    startWith(QStringLiteral("[files]\nbase=/b\nDataDir=$(BASE)/data\n[logfiles]\nmainlogfile=main.log\nreports=1\n"),
              {QStringLiteral("/m=hpz")});
    const QStringList log = lines(QStringLiteral("main.log"));
    const int at = log.indexOf(QStringLiteral("   IniFileName=") + path(QStringLiteral("test.ini")));
    ASSERT_GE(at, 0);
    ASSERT_GE(log.size(), at + 10);
    EXPECT_EQ(log[at + 1], QStringLiteral("   ini_machine=HPZ"));
    EXPECT_EQ(log[at + 2], QStringLiteral("       Helpdir="));
    EXPECT_EQ(log[at + 8], QStringLiteral("       Datadir=/b/data"));
    EXPECT_EQ(log[at + 9], QStringLiteral("     Systemdir="));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(log[at + i].indexOf(QLatin1Char('=')), 14) << log[at + i].toStdString();
}
