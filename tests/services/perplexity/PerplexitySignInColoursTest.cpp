#include "platform/Clock.h"
#include "services/usage/PerplexityUsage.h"
#include "services/usage/webhelper/HelperColours.h"
#include "support/Files.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

// The dock's end of the sign-in window's colours, with a shell script as the web helper that keeps
// what it is asked.
class PerplexitySignInColoursTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each showing of the sign-in window carries the dock's colours as they are then, so that a
    // window kept open across a change of appearance follows it at its next showing.
    void eachShowingCarriesTheDocksColours()
    {
        QTemporaryDir dir;
        const QString helper = dir.filePath(u"helper"_s);
        const QString asked = dir.filePath(u"asked"_s);
        QVERIFY(writeFile(
            helper,
            u"#!/bin/sh\nwhile read -r line; do printf '%s\\n' \"$line\" >> '%1'; done\n"_s.arg(asked)
                .toUtf8()));
        QVERIFY(::chmod(QFile::encodeName(helper).constData(), 0700) == 0);
        const auto requests = [&asked] {
            QList<QJsonObject> found;
            for (const QByteArray &line : readFile(asked).split('\n')) {
                if (!line.isEmpty()) {
                    found.append(QJsonDocument::fromJson(line).object());
                }
            }
            return found;
        };

        PerplexityUsage::Setup setup;
        setup.helper = helper;
        setup.profileFolder = dir.filePath(u"Web Profile"_s);
        PerplexityUsage usage(Clock::system(), setup);
        const QPalette before = QGuiApplication::palette();
        const QPalette dark(QColor(235, 235, 245), QColor(58, 58, 60), QColor(72, 72, 74), QColor(28, 28, 30),
                            QColor(44, 44, 46), QColor(235, 235, 245), Qt::white, QColor(30, 30, 32),
                            QColor(41, 41, 45));
        for (const QPalette &colours : { dark, QPalette(QColor(229, 229, 234), QColor(245, 245, 249)) }) {
            QGuiApplication::setPalette(colours);
            const qsizetype earlier = requests().size();
            usage.showSignIn();
            QTRY_COMPARE_WITH_TIMEOUT(requests().size(), earlier + 1, 20000);
            const QJsonObject request = requests().constLast();
            QCOMPARE(request.value(u"do"_s).toString(), u"showSignIn"_s);
            const QPalette told = HelperColours::applied(before, request.value(u"colours"_s).toObject());
            for (const QPalette::ColorRole role : { QPalette::Window, QPalette::WindowText, QPalette::Button,
                                                    QPalette::ButtonText, QPalette::Base, QPalette::Text }) {
                QCOMPARE(told.color(role), colours.color(role));
            }
        }
        QGuiApplication::setPalette(before);
    }
};

QTEST_MAIN(PerplexitySignInColoursTest)
#include "PerplexitySignInColoursTest.moc"
