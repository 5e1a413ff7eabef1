#include "Configuration.h"
#include "UserIni.h"
#include "WriteFaultTexts.h"

#include "core/LanguageEntries.h"
#include "shell/BuildVersion.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace shell {

namespace {
const QString BaseMarker = QStringLiteral("$(BASE)");
constexpr int ReportFlagCount = 21;
constexpr int MaxParamLength = 255;
Configuration *g_config = nullptr;
}  // namespace

Configuration &config()
{
    Q_ASSERT(g_config);
    return *g_config;
}

void setConfig(Configuration *config) { g_config = config; }

quint32 parseReportFlags(const QString &value, QString *paddedText)
{
    QString text = value == QLatin1String("?") ? QString() : value;
    text = text.leftJustified(ReportFlagCount, QLatin1Char('0'));
    if (paddedText) *paddedText = text;
    quint32 flags = 0;
    for (int k = 0; k < ReportFlagCount; ++k)
        if (text.at(k) == QLatin1Char('1')) flags |= 1u << k;
    return flags;
}

Configuration::Configuration(const core::Clock &clock, core::ReportSink &reports) : m_clock(clock), m_reports(reports) {}

Configuration::~Configuration()
{
    // The report hooks point into our logs; leave none dangling.
    if (m_mainLog) m_reports.reset();
}

QString Configuration::absolute(const QString &path) const
{
    if (path.isEmpty()) return {};
    return QDir::cleanPath(QDir(m_env.workingDir).absoluteFilePath(path));
}

void Configuration::initConfiguration(const StartEnvironment &env)
{
    m_env = env;
    m_iniFileName = findIniFile();
    m_iniOk = !m_iniFileName.isEmpty();
    if (m_layered) loadLayered();
    else if (m_iniOk) m_mainIni.load(m_iniFileName);
    m_baseDir = m_iniOk ? resolveBaseFolder(m_iniFileName, m_mainIni.readString(QStringLiteral("files"), QStringLiteral("base"))) : QString();

    struct DirKey { const char *key; QString *dir; };
    const DirKey dirs[] = {
        {"DataDir", &m_dataDir},   {"SystemDir", &m_systemDir},     {"helpdir", &m_helpDir},
        {"DokuDir", &m_docDir},   {"DebugDir", &m_debugDir},       {"FilesDir", &m_filesDir},
        {"ExpFilesDir", &m_exportFilesDir}, {"BilderDir", &m_pictureDir},
    };
    for (const auto &d : dirs) {
        d.dir->clear();
        if (m_iniOk) *d.dir = absolute(expandBase(m_mainIni.readString(QStringLiteral("files"), QLatin1String(d.key))));
    }
    if (!m_iniOk) return;

    m_iniMachine = paramValue(QStringLiteral("/m=")).toUpper();
    if (m_iniMachine.isEmpty()) m_iniMachine = readMachineType().toUpper();
    createMainLog();
    createLogOnLog();
    // An empty key names the folder itself; only a file is read.
    const QString language = getLanguageFile();
    if (QFileInfo(language).isFile()) m_languageIni.load(language);
    applyLogTexts();
    reportDirectories();
    if (!m_firstStartFault.isEmpty())
        m_reports.write(QStringLiteral("no INI of your own (%1 not writable): using %2").arg(m_firstStartFault, m_iniFileName));
}

QString Configuration::findIniFile()
{
    m_searchedIniFiles.clear();
    m_firstStartFault.clear();
    m_layered = false;
    m_mainIni = core::IniFile();
    const QString given = paramValue(QStringLiteral("/i="));
    if (!given.isEmpty()) {
        // A file named on the command line is the only one the user wants.
        m_searchedIniFiles << absolute(given);
    } else {
        const QString program = m_env.arguments.isEmpty() ? QStringLiteral("haltron") : m_env.arguments.first();
        QFileInfo exe(program);
        const QString stem = exe.suffix().isEmpty() ? exe.fileName() : exe.completeBaseName();
        m_searchedIniFiles << absolute(stem + QStringLiteral(".ini"));
        if (!m_env.homeDir.isEmpty()) m_searchedIniFiles << userIniFile();
        if (!m_env.deliveredIni.isEmpty()) m_searchedIniFiles << absolute(m_env.deliveredIni);
    }
    for (const QString &name : m_searchedIniFiles) {
        if (!QFileInfo(name).isFile()) continue;
        // The user's INI and the delivered one are read as one: the user's keys over the delivered defaults.
        const bool usersOwn = name == userIniFile() || name == absolute(m_env.deliveredIni);
        if (given.isEmpty() && usersOwn && !m_env.homeDir.isEmpty() && QFileInfo(absolute(m_env.deliveredIni)).isFile())
            return userStartIni(absolute(m_env.deliveredIni));
        return name;
    }
    return {};
}

QString Configuration::userIniFile() const { return QDir(m_env.homeDir).filePath(QStringLiteral(".config/haltron/haltron.ini")); }

// A user's start from the delivered INI: the logs and saved files go where the
// user may write, and the user's INI holds only what the user changed; where
// that cannot be written the delivered INI is used as it is.
QString Configuration::userStartIni(const QString &delivered)
{
    QString why;
    if (prepareUserFiles(delivered, userIniFile(), userPlaces(m_env.homeDir), &why)) {
        m_layered = true;
        return userIniFile();
    }
    m_firstStartFault = why;
    return delivered;
}

void Configuration::loadLayered()
{
    const QString delivered = absolute(m_env.deliveredIni);
    const UserPlaces places = userPlaces(m_env.homeDir);
    m_mainIni = layeredIni(delivered, places, m_iniFileName);
    m_userDataDir = places.dataDir;
    // Where the delivered INI alone puts its data, for the files the user has no copy of.
    const core::IniFile deliveredOnly(delivered);
    const QString base = resolveBaseFolder(delivered, deliveredOnly.readString(QStringLiteral("files"), QStringLiteral("base")));
    const auto deliveredDir = [&](const char *key) {
        const QString value = deliveredOnly.readString(QStringLiteral("files"), QLatin1String(key));
        const int at = value.indexOf(BaseMarker, 0, Qt::CaseInsensitive);
        return absolute(at < 0 ? value : QString(value).replace(at, BaseMarker.size(), base));
    };
    m_deliveredDataDir = deliveredDir("DataDir");
    m_deliveredFilesDir = deliveredDir("FilesDir");
    // A tree's INI carries no version; the program's own stands in for it.
    const QString versionKeys = QStringLiteral("Version Info Keys");
    if (!m_mainIni.valueExists(versionKeys, QStringLiteral("FileVersion")))
        m_mainIni.writeString(versionKeys, QStringLiteral("FileVersion"), QStringLiteral(HALTRON_FILE_VERSION));
}

QString Configuration::userCopy(const QString &subfolder, const QString &name, const QString &delivered) const
{
    return m_layered ? userOrDelivered(m_userDataDir, subfolder, name, delivered) : delivered;
}

// A data file the user may have a copy of: the user's where it exists, else the delivered one.
QString Configuration::userOrDeliveredFile(const QString &userDir, const QString &deliveredDir, const QString &name) const
{
    const QString mine = testAbsolute(userDir, name);
    if (!m_layered || QFileInfo(mine).isFile()) return mine;
    const QString delivered = testAbsolute(deliveredDir, name);
    return QFileInfo(delivered).isFile() ? delivered : mine;
}

QString resolveBaseFolder(const QString &iniFile, const QString &value)
{
    const QDir iniDir = QFileInfo(iniFile).absoluteDir();
    if (value.isEmpty()) return iniDir.absolutePath();
    if (value.startsWith(QLatin1Char('/'))) return value;
    return QDir::cleanPath(iniDir.absoluteFilePath(value));
}

void Configuration::finalizeConfiguration()
{
    if (m_iniOk) {
        if (m_mainLog) {
            m_mainLog->write(QStringLiteral("- zu  ** ") + timeStamp(m_clock));
            m_mainLog->close();
        }
        if (m_logOnLog) {
            m_logOnLog->write(QStringLiteral("- zu  ** "));
            m_logOnLog->close();
        }
    }
    if (m_mainLog) m_reports.reset();
    m_mainLog.reset();
    m_logOnLog.reset();
    m_iniOk = false;
    for (QString *s : {&m_iniFileName, &m_baseDir, &m_iniMachine, &m_helpDir, &m_docDir, &m_debugDir, &m_filesDir, &m_exportFilesDir,
                       &m_pictureDir, &m_dataDir, &m_systemDir, &m_errorFileCache, &m_userDataDir, &m_deliveredDataDir,
                       &m_deliveredFilesDir})
        s->clear();
    m_errorFileKnown = false;
    m_layered = false;
}

// Parameters from the first on (never the program's path, which holds "/" on
// this platform); a switch matches at the start of a parameter.
QString Configuration::paramValue(const QString &switchText) const
{
    for (int i = 1; i < m_env.arguments.size(); ++i) {
        const QString &param = m_env.arguments.at(i);
        if (param.startsWith(switchText, Qt::CaseSensitive)) return param.mid(switchText.size(), MaxParamLength);
    }
    return {};
}

QString Configuration::expandBase(const QString &path) const
{
    const int at = path.indexOf(BaseMarker, 0, Qt::CaseInsensitive);
    if (at < 0) return path;
    QString result = path;
    return result.replace(at, BaseMarker.size(), m_baseDir);
}

QString Configuration::testAbsolute(const QString &dir, const QString &name) const
{
    const QString d = expandBase(dir);
    const QString n = expandBase(name);
    QString result;
    if (n.startsWith(QLatin1Char('/'))) result = n;
    // Without a directory a relative name would land at the root; take it from the working folder.
    else if (d.isEmpty()) result = n.isEmpty() ? QString() : absolute(n);
    else result = d + QLatin1Char('/') + n;
    traceConfig(QStringLiteral("*** TestAbsolute: ") + result);
    return result;
}

QString Configuration::languageText(const QString &section, const QString &ident) const
{
    QString result;
    if (m_iniOk) result = m_languageIni.readString(section, ident, ident);
    traceConfig(QStringLiteral("*** language>[%1,%2]=%3").arg(section, ident, result));
    return result;
}

// The help in the language of the texts where there is one: haltron_en.html beside haltron.html.
QString Configuration::getHelpFile() const
{
    const QString name = m_mainIni.readString(QStringLiteral("files"), QStringLiteral("helpfile"));
    const QString file = userCopy(QStringLiteral("help"), name, testAbsolute(m_helpDir, name));
    const QString code = languageCode();
    if (code.isEmpty() || code == QLatin1String("de")) return file;
    const QFileInfo info(testAbsolute(m_helpDir, name));
    const QString translatedName = info.completeBaseName() + QLatin1Char('_') + code + QLatin1Char('.') + info.suffix();
    const QString translated = userCopy(QStringLiteral("help"), translatedName, info.path() + QLatin1Char('/') + translatedName);
    return QFileInfo(translated).isFile() ? translated : file;
}

QString Configuration::getDefaultFile() const
{
    return userOrDeliveredFile(m_filesDir, m_deliveredFilesDir, m_mainIni.readString(QStringLiteral("files"), QStringLiteral("DefaultFile")));
}

QString Configuration::getPhoneBookFile() const
{
    return testAbsolute(m_dataDir, m_mainIni.readString(QStringLiteral("files"), QStringLiteral("telefonbuch")));
}

QString Configuration::getErrorFile() const
{
    if (!m_errorFileKnown) {
        m_errorFileCache = userOrDeliveredFile(m_dataDir, m_deliveredDataDir, m_mainIni.readString(QStringLiteral("Files"), QStringLiteral("Fehler")));
        m_errorFileKnown = true;
    }
    return m_errorFileCache;
}

QString Configuration::getSysModFile() const
{
    return testAbsolute(m_systemDir, m_mainIni.readString(QStringLiteral("files"), QStringLiteral("sysmod"), QStringLiteral("sysmod.sys")));
}

QString Configuration::getLanguageFile() const
{
    const QString chosen = m_mainIni.readString(QStringLiteral("files"), QStringLiteral("language")).trimmed();
    if (!chosen.isEmpty()) return userCopy(QString(), chosen, testAbsolute(m_systemDir, chosen));
    const QString desktop = m_env.desktopLanguage == QLatin1String("de") ? QStringLiteral("de") : QStringLiteral("en");
    const QString name = QStringLiteral("haltron_%1.lng").arg(desktop);
    const QString delivered = userCopy(QString(), name, testAbsolute(m_systemDir, name));
    return QFileInfo(delivered).isFile() ? delivered : userCopy(QString(), QStringLiteral("haltron_de.lng"), testAbsolute(m_systemDir, QStringLiteral("haltron_de.lng")));
}

QString Configuration::languageCode() const
{
    static const QRegularExpression ending(QStringLiteral("_([A-Za-z]{2})\\.lng$"));
    return ending.match(getLanguageFile()).captured(1).toLower();
}

QString Configuration::getSysLn() const
{
    return m_mainIni.readString(QStringLiteral("files"), QStringLiteral("sys_ln"), QStringLiteral("lnd"));
}

QString Configuration::getSysHint() const
{
    return m_mainIni.readString(QStringLiteral("files"), QStringLiteral("sys_hint"), QStringLiteral("hint"));
}

int Configuration::getComPort() const
{
    return m_mainIni.readInteger(QStringLiteral("comport"), QStringLiteral("port"), 1);
}

QString Configuration::readMachineType() const
{
    return m_mainIni.readString(QStringLiteral("machine"), QStringLiteral("type"), QStringLiteral("QRX"));
}

void Configuration::reportDirectories() const
{
    if (!m_reports.flag(core::ReportConfig)) return;
    const std::pair<const char *, const QString *> lines[] = {
        {"   IniFileName=", &m_iniFileName}, {"   ini_machine=", &m_iniMachine}, {"       Helpdir=", &m_helpDir},
        {"       Dokudir=", &m_docDir},     {"      Debugdir=", &m_debugDir},    {"      Filesdir=", &m_filesDir},
        {"   Expfilesdir=", &m_exportFilesDir}, {"     Bilderdir=", &m_pictureDir},   {"       Datadir=", &m_dataDir},
        {"     Systemdir=", &m_systemDir},
    };
    for (const auto &[label, value] : lines) m_reports.write(QLatin1String(label) + *value);
}

void Configuration::traceConfig(const QString &text) const { m_reports.writeIf(core::ReportConfig, text); }

// The logs open before the language file is read; later failures use its words.
void Configuration::applyLogTexts()
{
    LogFile::Texts texts;
    texts.reasons = writeFaultTexts(*this);
    core::takeLanguageEntries([this](int number) { return languageText(QStringLiteral("writefault"), number); },
                              {{10, &texts.createFailed}, {11, &texts.writeFailed}});
    m_mainLog->setTexts(texts);
    m_logOnLog->setTexts(texts);
}

void Configuration::noteLogError(const QString &text)
{
    m_logErrors << text;
    emit logError(text);
}

void Configuration::createMainLog()
{
    m_mainLog = std::make_unique<MainLogFile>(m_clock);
    connect(m_mainLog.get(), &LogFile::failed, this, &Configuration::noteLogError);
    const QString name = absolute(expandBase(m_mainIni.readString(QStringLiteral("logfiles"), QStringLiteral("mainlogfile"))));
    if (name.isEmpty()) return;
    m_mainLog->create(name);
    MainLogFile *log = m_mainLog.get();
    m_reports.reportWrite = [log](const QString &text) { log->write(text); };
    m_reports.reportDebug = [log, this](const QString &text) {
        if (m_reports.flag(core::ReportDebugBit)) log->write(text);
    };
    m_reports.reportFlags = parseReportFlags(
        m_mainIni.readString(QStringLiteral("logfiles"), QStringLiteral("reports"), QStringLiteral("?")), &m_reports.reportsText);
    writeMainLogHeader();
}

void Configuration::writeMainLogHeader()
{
    const QString opened = QStringLiteral("- auf ** ") + timeStamp(m_clock);
    if (!m_reports.flag(core::ReportConfig)) {
        m_mainLog->write(opened + QStringLiteral(" [no report]"));
        return;
    }
    QString params = QStringLiteral("parameter= ");
    for (int i = 1; i < m_env.arguments.size(); ++i) params += m_env.arguments.at(i) + QLatin1Char(' ');
    m_mainLog->write(opened);
    m_mainLog->write(params);
    m_mainLog->write(QStringLiteral("inifile=") + m_iniFileName);
    m_mainLog->write(QStringLiteral("reports=") + m_mainIni.readString(QStringLiteral("logfiles"), QStringLiteral("reports")));
    m_mainLog->write(QString());
}

void Configuration::createLogOnLog()
{
    m_logOnLog = std::make_unique<LogonLogFile>(m_clock);
    connect(m_logOnLog.get(), &LogFile::failed, this, &Configuration::noteLogError);
    // Not made absolute: a relative name refers to the working folder anyway.
    QString name = expandBase(m_mainIni.readString(QStringLiteral("Logfiles"), QStringLiteral("logonfile")));
    if (name.isEmpty()) return;
    m_logOnLog->create(absolute(name));
}

}  // namespace shell
