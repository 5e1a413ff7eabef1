#pragma once

#include "monitor/ControllerFunctions.h"
#include "monitor/MonitorControl.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace monitorview {

// The identity fields of the "MONITOR" tab (version, top floor, installation code and
// telephone text with their "neu" buttons) and the group controller box. A click on a
// field asks for it again.
class IdentityBox : public QWidget {
    Q_OBJECT
public:
    // text: the window's language texts (section "unit43").
    explicit IdentityBox(std::function<QString(int number)> text, QWidget *parent = nullptr);

    void showInfo(monitor::InfoRequest request, const QString &text);
    void clearInfo(monitor::InfoRequest request);
    void clearValues();
    // The group button's answer: its caption, and the member choices offered when it is valid.
    void showGroupAnswer(const monitor::GroupAnswerView &view);
    // The member every request goes to now; below 0 the group controller itself ("Gruppe").
    void showChosenMember(int member);
    // While a write holds the line no other lift may be chosen.
    void setWriting(bool writing);
    void setGroupButtonText(const QString &text);
    void setSwitchText(const QString &text);

    QLineEdit *field(monitor::InfoRequest request) const;
    QPushButton *newCodeButton() const { return m_newCode; }
    QPushButton *newTelephoneButton() const { return m_newTelephone; }
    QGroupBox *groupBox() const { return m_groupBox; }
    QPushButton *groupButton() const { return m_groupButton; }
    QRadioButton *memberButton(int member) const { return m_members[size_t(member)]; }
    QRadioButton *groupChoice() const { return m_groupChoice; }
    QLabel *switchLabel() const { return m_switchText; }

    // The "neu" input query: caption and the field's text; empty when cancelled.
    std::function<std::optional<QString>(const QString &caption, const QString &current)> askText;

signals:
    // A click on a field or the group button: ask the controller.
    void infoRequested(monitor::InfoRequest request);
    // A new text for the installation code (InstallationCode) or the telephone (Telephone).
    void newTextEntered(monitor::InfoRequest request, const QString &text);
    // The user chose the monitored member of the group; -1 for the group controller itself.
    void memberChosen(int member);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr int FieldCount = 5;

    std::function<QString(int number)> m_text;
    std::array<QLineEdit *, FieldCount> m_fields{};  // by InfoRequest
    QPushButton *m_newCode;
    QPushButton *m_newTelephone;
    QGroupBox *m_groupBox;
    QPushButton *m_groupButton;
    void enableChoices();

    std::array<QRadioButton *, 4> m_members{};
    QRadioButton *m_groupChoice;
    QLabel *m_switchText;
    bool m_choicesOffered = false;  // the group answered with a valid address
    bool m_writing = false;
};

}  // namespace monitorview
