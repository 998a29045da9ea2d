/*
 * Shows the updater's news in one window that is reused for an offer, a plain message and the
 * progress of an installation. The updater's signals choose the state: updateFound, upToDate and
 * failed go through present(), installing goes through showProgress(). Both work on the same
 * labels and buttons, so each hides what the other may have left visible. The answers go back to
 * the updater through the buttons, and Escape takes the same path as a click.
 */
#include "ui/updates/UpdateWindow.h"

#include "model/common/DisplayText.h"
#include "services/updates/FeedUpdater.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/SettingsText.h"
#include "ui/shell/WindowFront.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

UpdateWindow::UpdateWindow(FeedUpdater &updater, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_updater(updater)
    , m_message(textLabel(QString(), Theme::TextSize::body, Theme::TextWeight::semibold,
                          Theme::TextFace::standard, this))
    , m_detail(SettingsText::detail(QString(), this))
    , m_progress(new QProgressBar(this))
    , m_install(new QPushButton(u"Install and Relaunch"_s, this))
    , m_later(new QPushButton(u"Later"_s, this))
    , m_close(new QPushButton(u"OK"_s, this))
{
    // The constructor does not show the window; it first appears when one of the signals connected
    // below arrives.
    setWindowTitle(u"Software Update"_s);
    setAccessibleName(u"Software Update"_s);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_detail->setTextFormat(Qt::PlainText);
    m_install->setToolTip(u"Quit Halvorn, install the new version and open it again"_s);
    m_later->setToolTip(u"Keep this version for now"_s);
    m_install->setDefault(true);
    m_progress->setAccessibleName(u"Update progress"_s);
    m_progress->setTextVisible(false);
    // A thousand steps, onto which showProgress() maps its fraction from 0 to 1.
    m_progress->setRange(0, 1000);
    // More than looks: showProgress() takes a hidden bar as the sign that an installation is just
    // starting.
    m_progress->hide();

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Theme::defaultSpacing);
    buttons->addStretch();
    buttons->addWidget(m_later);
    buttons->addWidget(m_install);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(m_message);
    layout->addWidget(m_detail);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    // The window stays to show the installation's progress.
    connect(m_install, &QPushButton::clicked, this, [this] { m_updater.installUpdate(); });
    connect(m_later, &QPushButton::clicked, this, [this] {
        // Hidden before the updater is told, so that a message it might send in answer would not
        // be hidden right after it appeared.
        hide();
        m_updater.postpone();
    });
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);
    connect(&m_updater, &FeedUpdater::updateFound, this, [this](const QString &version) {
        const QString running = QCoreApplication::applicationVersion();
        QString detail = u"Halvorn "_s + version + u" is ready to install."_s;
        // Without a known running version the second sentence is left out. With "2.0" running and
        // "2.1" found, the text ends "2.1 is ready to install. You have 2.0."
        if (!running.isEmpty()) {
            detail += u" You have "_s + running + u'.';
        }
        present(u"A new version of Halvorn is available."_s, detail, true);
    });
    connect(&m_updater, &FeedUpdater::upToDate, this,
            [this] { present(u"Halvorn is up to date."_s, QString(), false); });
    connect(&m_updater, &FeedUpdater::failed, this,
            [this](const QString &sentence) { present(sentence, QString(), false); });
    connect(&m_updater, &FeedUpdater::installing, this, &UpdateWindow::showProgress);
}

void UpdateWindow::showProgress(const QString &step, double done)
{
    // isVisibleTo() asks whether the bar would show if the window did. It stays true after the
    // user closes the window, where isVisible() would turn false and make every further step
    // reopen it.
    const bool starting = !m_progress->isVisibleTo(this);
    m_message->setText(step);
    // Unknown progress shows as a busy bar.
    if (done < 0) {
        m_progress->setRange(0, 0);
    } else {
        // Set each time, since an earlier step of unknown length may have left the range at 0 to
        // 0. A value of 0.375 becomes 375, and 1.2 is held at 1000.
        m_progress->setRange(0, 1000);
        m_progress->setValue(int(std::clamp(done, 0.0, 1.0) * 1000));
    }
    if (!starting) {
        return;
    }
    // Clears away the offer that led here, so the installation cannot be asked for a second time
    // from this window.
    m_detail->hide();
    m_install->hide();
    m_later->hide();
    m_close->hide();
    m_progress->show();
    adjustSize();
    // Shown once when the installation starts; a window the user closed stays closed.
    show();
    raise();
}

void UpdateWindow::present(const QString &text, const QString &detail, bool offer)
{
    m_message->setText(DisplayText::clipped(text));
    m_detail->setText(DisplayText::clipped(detail));
    m_detail->setVisible(!detail.isEmpty());
    // Also ends the progress state: the next installing signal finds the bar hidden and shows the
    // window again.
    m_progress->hide();
    m_install->setVisible(offer);
    m_later->setVisible(offer);
    m_close->setVisible(!offer);
    (offer ? m_install : m_close)->setDefault(true);
    // After the visibility changes, so the size fits the widgets that remain.
    adjustSize();
    WindowFront::bring(this);
}

void UpdateWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape answers "Later" to an offer and closes anything else; an installation goes on.
    if (event->key() == Qt::Key_Escape) {
        if (m_later->isVisible()) {
            // A click and not a bare hide(), so that the updater's postpone() is called as well.
            // During an installation the button is hidden and Escape takes the other branch.
            m_later->click();
        } else {
            hide();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}
