#include "StartSelectDialog.h"

#include "core/LanguageEntries.h"
#include "widgets/CrossIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace shell {

StartSelectDialog::StartSelectDialog(QWidget *parent, const core::LanguageTexts *texts) : QDialog(parent)
{
    const auto text = [texts](int number, const QString &builtIn) {
        return core::languageText(texts, QStringLiteral("startselect"), number, builtIn);
    };
    setWindowTitle(text(1, QStringLiteral("Start Select")));
    resize(350, 121);
    auto *layout = new QVBoxLayout(this);
    // The entry holds one line; the built-in text breaks after its first part.
    layout->addWidget(new QLabel(text(2, QStringLiteral("Monitor aufbauen aus")) + QLatin1Char('\n')
                                 + text(3, QStringLiteral("(Auswahl ändert keine Voreinstellung !)"))));
    auto *buttons = new QHBoxLayout();
    const auto add = [&](const QString &caption, int result) {
        auto *button = new QPushButton(caption);
        QObject::connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        buttons->addWidget(button);
        return button;
    };
    m_sysModButton = add(text(4, QStringLiteral("SysMod")), ResultOk);
    m_controllerButton = add(text(5, QStringLiteral("Steuerung")), ResultYes);
    m_modemButton = add(text(6, QStringLiteral("Modem")), ResultRetry);
    m_abortButton = add(text(7, QStringLiteral("Abbrechen")), ResultAbort);
    m_abortButton->setIcon(widgets::crossIcon(*m_abortButton));
    layout->addLayout(buttons);
}

void StartSelectDialog::showEvent(QShowEvent *event)
{
    m_sysModButton->setVisible(m_mask & 1);
    m_controllerButton->setVisible(m_mask & 2);
    m_modemButton->setVisible(m_mask & 4);
    m_abortButton->setVisible(true);
    QDialog::showEvent(event);
}

}  // namespace shell
