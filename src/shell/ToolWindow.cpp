#include "ToolWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace shell {

ToolWindow::ToolWindow(QWidget *host, const Configuration &config, std::function<void(const QString &)> showHelp)
    : QWidget(host), m_config(config), m_showHelp(std::move(showHelp))
{
    // The tool windows share the host: each fills it, and only the shown one counts.
    if (host) {
        auto *hostLayout = qobject_cast<QGridLayout *>(host->layout());
        if (!hostLayout && !host->layout()) {
            hostLayout = new QGridLayout(host);
            hostLayout->setContentsMargins(0, 0, 0, 0);
        }
        if (hostLayout) hostLayout->addWidget(this, 0, 0);
    }
    setMinimumSize(MinimumWidth, MinimumHeight);

    QFont heading(QStringLiteral("Arial"), 12, QFont::Bold);
    m_heading = new QLabel;
    m_heading->setFont(heading);
    m_picture = new QLabel;
    m_picture->setFixedSize(33, 33);
    m_helpButton = new QToolButton;
    m_helpButton->setText(QStringLiteral("?"));
    m_helpButton->setAutoRaise(true);
    m_textLabel = new QLabel;
    m_textLabel->setFont(QFont(QStringLiteral("Arial"), 9, QFont::Bold));
    // Navy on a light window; under a dark theme the palette's link colour, which the theme keeps readable.
    const bool darkTheme = palette().color(QPalette::Window).lightness() < 128;
    // A palette, not a style sheet: a style of its own for each window's label slows the start.
    QPalette headingColours = m_textLabel->palette();
    headingColours.setColor(QPalette::WindowText, darkTheme ? palette().color(QPalette::Link) : QColor(Qt::darkBlue));
    m_textLabel->setPalette(headingColours);
    m_headingLine = new QFrame;
    m_headingLine->setFrameShape(QFrame::HLine);
    m_pageArea = new QWidget;
    m_pages = new QTabWidget(m_pageArea);
    auto *pageLayout = new QVBoxLayout(m_pageArea);
    pageLayout->setContentsMargins(2, 2, 2, 2);
    pageLayout->addWidget(m_pages);
    m_pages->hide();

    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(m_heading);
    titles->addWidget(m_textLabel);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(4, 2, 4, 0);
    header->addWidget(m_picture);
    header->addLayout(titles, 1);
    header->addWidget(m_helpButton, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addLayout(header);
    column->addWidget(m_headingLine);
    column->addWidget(m_pageArea, 1);

    QObject::connect(m_helpButton, &QToolButton::clicked, this, [this] {
        if (m_showHelp) m_showHelp(QStringLiteral("Contents"));
    });
}

void ToolWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && m_showHelp) {
        m_showHelp(helpTopic());
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace shell
