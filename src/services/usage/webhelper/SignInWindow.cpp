#include "services/usage/webhelper/SignInWindow.h"

#include "services/usage/webhelper/HelperColours.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The desktop's small caption style (caption 2), 10 points as the dock's theme has it: the helper
// links none of the dock's layers.
constexpr int smallCaptionPixels = 10;
// The desktop's default room between controls, as the dock's theme has it.
constexpr int defaultSpacing = 8;
// The symbol font draws a glyph as large as text of a size in an em square a fifth larger than
// that size, as the dock sizes its symbols.
constexpr double symbolEmPerTextSize = 1.2;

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

SignInWindow::SignInWindow(const QString &host, QWidget *page, QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::WindowMaximizeButtonHint)
{
    setWindowTitle(u"Sign in to Perplexity"_s);
    resize(780, 650);

    // The page reaches the window's edges; the caption and the message line up with it.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(defaultSpacing);

    auto *caption = new QHBoxLayout;
    caption->setSpacing(defaultSpacing);
    // The lock of the Material Icons font, as large as the caption's text.
    QLabel *lock = signInCaption(QString(QChar(0xe897)), this);
    QFont symbols(u"Material Icons"_s);
    symbols.setPixelSize(qRound(QFontInfo(lock->font()).pixelSize() * symbolEmPerTextSize));
    lock->setFont(symbols);
    caption->addWidget(lock);
    caption->addWidget(signInCaption(host + u" \u00b7 Session saved only in Halvorn"_s, this));
    caption->addStretch();
    column->addLayout(caption);

    column->addWidget(page, 1);

    m_message = signInCaption(QString(), this);
    m_message->setWordWrap(true);
    column->addWidget(m_message);
}

void SignInWindow::setMessage(const QString &message)
{
    m_message->setText(message);
}

void SignInWindow::follow(const QJsonObject &colours)
{
    setPalette(HelperColours::applied(palette(), colours));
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
