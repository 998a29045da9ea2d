#include "services/usage/webhelper/SignInWindow.h"

#include "services/usage/webhelper/HelperColours.h"
#include "support/Gaps.h"
#include "support/InkColumns.h"

#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

class SignInWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The caption row, the page and the message stand the default spacing apart, the page reaches
    // the window's edges, and the lock is as large as the caption's text.
    void layout()
    {
        const QSize lockInk = symbolInk(u"lock.fill"_s, 10);
        auto *page = new QWidget;
        page->setMinimumSize(200, 200);
        SignInWindow window(u"www.perplexity.ai"_s, page);
        const QString message = u"Sign in to Perplexity, then return to your widget and refresh."_s;
        window.setMessage(message);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto *lock = qobject_cast<QLabel *>(shownControl(window, QString(QChar(0xe897))));
        auto *caption = qobject_cast<QLabel *>(
            shownControl(window, u"www.perplexity.ai \u00b7 Session saved only in Halvorn"_s));
        QWidget *line = shownControl(window, message);
        QVERIFY(lock && caption && line);
        QCOMPARE(QFontInfo(caption->font()).pixelSize(), 10);

        const QRect lockRect = windowRect(*lock);
        const QRect captionRect = windowRect(*caption);
        const QRect pageRect = windowRect(*page);
        QCOMPARE(gapBetween(*lock, *caption, Qt::Horizontal), 8);
        QCOMPARE(std::min(lockRect.top(), captionRect.top()), 0);
        QCOMPARE(lockRect.left(), 0);
        QCOMPARE(pageRect.top() - (std::max(lockRect.bottom(), captionRect.bottom()) + 1), 8);
        QCOMPARE(gapBetween(*page, *line, Qt::Vertical), 8);
        QCOMPARE(pageRect.left(), 0);
        QCOMPARE(pageRect.width(), window.width());
        QCOMPARE(windowRect(*line).left(), 0);
        QCOMPARE(windowRect(*line).bottom() + 1, window.height());

        // At twice the scale, a pixel either way for where the edges of the ink fall.
        const QSize drawn = inkBounds(*lock).size();
        QVERIFY2(std::abs(drawn.height() - lockInk.height()) <= 1
                     && std::abs(drawn.width() - lockInk.width()) <= 1,
                 qPrintable(u"lock ink %1x%2, text of its size %3x%4"_s.arg(drawn.width())
                                .arg(drawn.height())
                                .arg(lockInk.width())
                                .arg(lockInk.height())));
    }

    // The window is drawn in the dock's colours, as the dock sends them with each showing: dark
    // behind a dark dock, and light again behind a light one.
    void followsTheDocksColours()
    {
        auto *page = new QWidget;
        page->setMinimumSize(200, 200);
        SignInWindow window(u"www.perplexity.ai"_s, page);
        window.setMessage(u"Perplexity could not load. Check your connection."_s);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *caption = qobject_cast<QLabel *>(
            shownControl(window, u"www.perplexity.ai \u00b7 Session saved only in Halvorn"_s));
        QVERIFY(caption);

        QPalette dark = window.palette();
        const QColor darkWindow(41, 41, 45);
        const QColor darkMuted(152, 152, 159);
        for (const QPalette::ColorGroup group :
             { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
            dark.setColor(group, QPalette::Window, darkWindow);
            dark.setColor(group, QPalette::WindowText, Qt::white);
            dark.setColor(group, QPalette::PlaceholderText, darkMuted);
        }
        for (const QPalette &colours : { dark, QPalette(QColor(245, 245, 249)) }) {
            window.follow(HelperColours::of(colours));
            QCOMPARE(window.palette().color(QPalette::Window), colours.color(QPalette::Window));
            QCOMPARE(caption->palette().color(QPalette::PlaceholderText),
                     colours.color(QPalette::PlaceholderText));
            // Behind the caption row, right of its text.
            const QImage drawn = window.grab().toImage();
            QCOMPARE(drawn.pixelColor(drawn.width() - 4, 2), colours.color(QPalette::Window));
        }
        // Colours that cannot be read leave the window as it was.
        window.follow(QJsonObject { { u"active"_s, QJsonObject { { u"Window"_s, u"no colour"_s } } },
                                    { u"Base"_s, 7 } });
        QCOMPARE(window.palette().color(QPalette::Window), QColor(245, 245, 249));
    }
};

QTEST_MAIN(SignInWindowTest)
#include "SignInWindowTest.moc"
