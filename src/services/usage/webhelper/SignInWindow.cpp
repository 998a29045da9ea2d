#include "services/usage/webhelper/SignInWindow.h"

#include "services/usage/webhelper/PerplexitySession.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace {

// The desktop's small caption style (caption 2), 10 points as the dock's theme has it: the helper
// links none of the dock's layers.
constexpr int smallCaptionPixels = 10;

QLabel *signInCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(smallCaptionPixels);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

SignInWindow::SignInWindow(PerplexitySession &session, QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::WindowMaximizeButtonHint)
    , m_session(session)
{
    setWindowTitle(u"Sign in to Perplexity"_s);
    resize(780, 650);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);

    auto *caption = new QHBoxLayout;
    caption->setSpacing(4);
    // The lock of the Material Icons font, as the dock draws its symbols.
    QLabel *lock = signInCaption(QString(QChar(0xe897)), this);
    QFont symbols(u"Material Icons"_s);
    symbols.setPixelSize(QFontInfo(lock->font()).pixelSize());
    lock->setFont(symbols);
    caption->addWidget(lock);
    caption->addWidget(
        signInCaption(session.origin().host() + u" \u00b7 Session saved only in Halvorn"_s, this));
    caption->addStretch();
    column->addLayout(caption);

    auto *view = new QWebEngineView(this);
    view->setPage(&session.page());
    column->addWidget(view, 1);

    m_message = signInCaption(session.message(), this);
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    connect(&session, &PerplexitySession::messageChanged, this,
            [this] { m_message->setText(m_session.message()); });
}

void SignInWindow::bringForward()
{
    if (!m_placed) {
        m_placed = true;
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = geometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    show();
    raise();
    activateWindow();
}

void SignInWindow::closeEvent(QCloseEvent *event)
{
    // Kept for the life of the helper: the page and the session stay as they are.
    event->accept();
    Q_EMIT closed();
}
