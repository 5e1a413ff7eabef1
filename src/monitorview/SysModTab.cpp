#include "SysModTab.h"

#include "core/LanguageEntries.h"
#include "core/Reports.h"
#include "monitor/ControllerFunctions.h"
#include "monitor/LinkState.h"
#include "monitor/MonitorHold.h"
#include "sysmod/ParameterSet.h"
#include "sysmod/ParameterSetTransfer.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace monitorview {


namespace {

constexpr int GaugeMax = 1024;
constexpr char TransferOkText[] = "O.K.";

}  // namespace

SysModTab::SysModTab(sysmod::ParameterSet &sysMod, sysmod::ParameterSetTransfer &transfer, const SysModTabPartners &partners,
                     QWidget *parent)
    : QWidget(parent), m_sysMod(sysMod), m_transfer(transfer), m_partners(partners)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_group = new QGroupBox(sysMod.baseName());
    auto *inner = new QVBoxLayout(m_group);
    m_gauge = new QProgressBar;
    m_gauge->setRange(0, GaugeMax);
    m_gauge->setValue(0);
    m_message = new QLineEdit;
    m_message->setReadOnly(true);
    m_name = new QLabel(QFileInfo(sysMod.fileName()).fileName());
    inner->addWidget(m_gauge);
    inner->addWidget(m_message);
    inner->addWidget(m_name);
    auto *buttons = new QGridLayout;
    m_read = new QPushButton(caption(100, QStringLiteral("Daten holen")));
    m_send = new QPushButton(caption(101, QStringLiteral("Daten senden")));
    m_open = new QPushButton(caption(102, QString::fromUtf8("Öffnen")));
    m_save = new QPushButton(caption(103, QStringLiteral("Daten speichern")));
    m_break = new QPushButton(caption(104, QStringLiteral("abbrechen")));
    buttons->addWidget(m_read, 0, 0);
    buttons->addWidget(m_send, 0, 1);
    buttons->addWidget(m_open, 1, 0);
    buttons->addWidget(m_save, 1, 1);
    buttons->addWidget(m_break, 2, 0, 1, 2);
    inner->addLayout(buttons);
    layout->addWidget(m_group);
    layout->addStretch(1);
    connect(m_read, &QPushButton::clicked, this, [this] { readClick(); });
    connect(m_send, &QPushButton::clicked, this, [this] { sendClick(); });
    connect(m_open, &QPushButton::clicked, this, [this] { openClick(); });
    connect(m_save, &QPushButton::clicked, this, [this] { saveClick(); });
    connect(m_break, &QPushButton::clicked, this, [this] { breakClick(); });

    confirmConnect = [this](const QString &question) {
        return QMessageBox::question(this, QStringLiteral("Haltron"), question) == QMessageBox::Yes;
    };
    confirmSend = [this](const QString &question) {
        return QMessageBox::warning(this, caption(105, QStringLiteral("SENDEN")), question, QMessageBox::Ok | QMessageBox::Cancel)
               == QMessageBox::Ok;
    };
    chooseOpenFile = [this](const QString &directory) {
        QFileDialog dialog(this, QString(), directory, fileFilter());
        dialog.setDefaultSuffix(QStringLiteral("smb"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    chooseSaveFile = [this](const QString &title, const QString &proposed) {
        return shell::saveFileDialog(this, title, filesDirectory ? filesDirectory() : QString(), fileFilter(), QStringLiteral("smb"),
                              proposed);
    };
    askOverwrite = [this](const QString &question) { return shell::askOverwriteQuestion(this, QStringLiteral("Haltron"), question); };
    setSendAllowed(false);
    m_break->setEnabled(false);
}

QString SysModTab::fileFilter() const { return caption(111, QStringLiteral("Qip-Dateien")) + QStringLiteral(" (*.smb)"); }

QString SysModTab::caption(int number, const QString &builtIn) const
{
    return core::languageText(m_partners.captions, QStringLiteral("unit43"), number, builtIn);
}

QString SysModTab::text(const QString &section, int number) const
{
    const QString found = m_partners.texts.text(section, number);
    return found.isEmpty() ? QString::number(number) : found;
}

void SysModTab::setSendAllowed(bool allowed)
{
    m_sendAllowed = allowed;
    m_send->setEnabled(allowed && !m_busy);
}

void SysModTab::setBusy(bool busy)
{
    m_busy = busy;
    for (QPushButton *button : {m_read, m_open, m_save}) button->setEnabled(!busy);
    m_send->setEnabled(m_sendAllowed && !busy);
    m_break->setEnabled(busy);
}

void SysModTab::tabSelected() { m_group->setTitle(m_transfer.t(55)); }

bool SysModTab::prepare(const QString &t)
{
    if (!m_partners.link.isLinked()) return false;
    m_partners.monitor.holdMonitor();
    m_gauge->setRange(0, GaugeMax);
    m_gauge->setValue(0);
    // A previous run's "O.K." names no image: it must not come back under a failure.
    if (m_name->text() != QLatin1String(TransferOkText)) m_shownName = m_name->text();
    m_message->setText(t);
    m_name->setText(t);
    return true;
}

void SysModTab::startTransfer(bool write)
{
    setBusy(true);
    const sysmod::TextCallback onSuccess = [this](const QString &message) {
        m_message->setText(m_transfer.text(message));
        m_name->setText(QLatin1String(TransferOkText));
        transferEnded();
    };
    const sysmod::TextCallback onFailure = [this](const QString &) {
        m_message->setText(QLatin1Char(' ') + m_transfer.t(53));
        // The image held is still the one named before; a write cut after its
        // first packet says instead that the controller needs the set again.
        m_name->setText(m_transfer.partlyWritten() ? m_transfer.t(57) : m_shownName);
        transferEnded();
    };
    const sysmod::TextCallback onStatus = [this](const QString &status) { m_message->setText(QLatin1Char(' ') + status); };
    const sysmod::ProgressCallback onProgress = [this](int count) { m_gauge->setValue(qBound(0, count, GaugeMax)); };
    if (write) m_sysMod.saveToQRx(onSuccess, onFailure, onStatus, onProgress);
    else m_sysMod.loadFromQRx(onSuccess, onFailure, onStatus, onProgress);
}

void SysModTab::transferEnded()
{
    setBusy(false);
    m_partners.monitor.releaseMonitor();
}

void SysModTab::readClick()
{
    if (m_busy) return;
    if (prepare(m_transfer.t(51))) {
        startTransfer(false);
        return;
    }
    if (!m_partners.monitor.hasLinkMode() && confirmConnect && confirmConnect(text(QStringLiteral("main"), 14)))
        emit linkRequested();
}

void SysModTab::sendClick()
{
    if (m_busy || !m_sendAllowed) return;
    const QString fileName = m_sysMod.fileName();
    if (!prepare(fileName)) return;
    const QString member = monitor::memberCaption(m_transfer.member());
    const QString question =
        member.isEmpty() ? fileName : fileName + QStringLiteral("\n\n") + caption(106, QStringLiteral("Aufzug")) + QLatin1Char(' ') + member;
    if (!confirmSend || !confirmSend(question)) {
        // Nothing goes out, so nothing holds the monitor.
        m_name->setText(m_shownName);
        m_message->clear();
        m_partners.monitor.releaseMonitor();
        return;
    }
    m_group->setTitle(caption(105, QStringLiteral("SENDEN")));
    startTransfer(true);
}

void SysModTab::breakClick() { m_transfer.abort(); }

void SysModTab::openClick()
{
    if (m_busy) return;
    const QString path = chooseOpenFile ? chooseOpenFile(filesDirectory ? filesDirectory() : QString()) : QString();
    m_message->clear();
    if (!path.isEmpty()) {
        if (m_sysMod.loadFromFile(path)) {
            m_name->setText(QFileInfo(path).fileName());
            m_message->setText(caption(107, QStringLiteral("file geladen")));
        } else {
            m_message->setText(QLatin1Char(' ') + caption(108, QStringLiteral("FEHLER, file nicht geladen")));
        }
    }
    m_group->setTitle(QStringLiteral("OPEN"));
}

void SysModTab::saveClick()
{
    if (m_busy || !chooseSaveFile) return;
    const QString title =
        QLatin1Char('"') + m_sysMod.baseName() + QStringLiteral("\" ") + text(QStringLiteral("main"), 13) + QLatin1Char(' ');
    const QString path = shell::chooseFileToSave(
        [this, &title](const QString &proposed) { return chooseSaveFile(title, proposed); },
        [this](const QString &name) {
            return askOverwrite ? askOverwrite(name + QLatin1Char(' ') + text(QStringLiteral("unit43"), 29)) : shell::Overwrite::Cancel;
        },
        m_sysMod.fileName());
    if (path.isEmpty()) return;
    m_partners.reports.writeIf(core::ReportMonitor, QStringLiteral("SpeichernUnter(") + path + QLatin1Char(')'));
    if (m_sysMod.saveToFile(path))
        m_message->setText(QLatin1Char(' ') + caption(109, QStringLiteral("File (%1) gesichert")).arg(path));
    else
        m_message->setText(QLatin1Char(' ') + caption(110, QStringLiteral("FEHLER, File (%1) nicht gesichert:")).arg(path) + QLatin1Char(' ')
                           + core::WriteFaultTexts::fromLanguage(
                               [this](const QString &section, int number) { return m_partners.texts.text(section, number); }).reason(m_sysMod.lastWrite()));
}

}  // namespace monitorview
