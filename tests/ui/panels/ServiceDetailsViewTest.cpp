#include "ui/panels/sections/ServiceDetailsView.h"

#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

RemoteValue serviceDetailsWindowValue(double used)
{
    RemoteValue value;
    value.usageWindows.append({ u"w"_s, u"Weekly"_s, used, std::nullopt, std::nullopt });
    return value;
}

QStringList serviceDetailsTexts(const QWidget &view)
{
    // Rows added to a shown view appear, and replaced ones go, once posted events run.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList texts;
    for (const QLabel *label : view.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&view)) {
            texts.append(label->text());
        }
    }
    return texts;
}

// How many pixels of the picture are close to the colour.
int serviceDetailsPixelsNear(const QImage &image, const QColor &color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) < 12 && std::abs(pixel.green() - color.green()) < 12
                && std::abs(pixel.blue() - color.blue()) < 12) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

class ServiceDetailsViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void percentLeft_data()
    {
        QTest::addColumn<double>("used");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warns");
        QTest::newRow("95 used") << 95.0 << u"5% left"_s << true;
        QTest::newRow("85 used") << 85.0 << u"15% left"_s << false;
        QTest::newRow("27.4 used") << 27.4 << u"73% left"_s << false;
        // A half rounds to the even figure, as printf rounds it.
        QTest::newRow("72.5 left") << 27.5 << u"72% left"_s << false;
        QTest::newRow("98.5 left") << 1.5 << u"98% left"_s << false;
        QTest::newRow("99.5 left") << 0.5 << u"100% left"_s << false;
        QTest::newRow("over the allowance") << 120.0 << u"0% left"_s << true;
        QTest::newRow("negative use") << -10.0 << u"100% left"_s << false;
        QTest::newRow("not a number") << std::nan("") << u"0% left"_s << true;
    }
    void percentLeft()
    {
        QFETCH(double, used);
        QFETCH(QString, text);
        QFETCH(bool, warns);
        QCOMPARE(ServiceDetailsView::leftText(used), text);
        QCOMPARE(ServiceDetailsView::warns(used), warns);
        QVERIFY(ServiceDetailsView::left(used) >= 0 && ServiceDetailsView::left(used) <= 100);
    }

    void rowsOpenOnlyWebLinks_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << u"https://github.com/o/r/pull/1"_s << true;
        // The scheme as written: capitals are another scheme.
        QTest::newRow("https in capitals") << u"HTTPS://github.com/o/r/pull/1"_s << false;
        QTest::newRow("http in capitals") << u"Http://example.com/"_s << false;
        QTest::newRow("http") << u"http://example.com/"_s << true;
        QTest::newRow("mailto") << u"mailto:someone@example.com"_s << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("user name") << u"https://user@example.com/"_s << false;
        QTest::newRow("password") << u"https://user:secret@example.com/"_s << false;
        QTest::newRow("http with a user name") << u"http://user@example.com/"_s << false;
        QTest::newRow("ftp") << u"ftp://example.com/"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
    }
    void rowsOpenOnlyWebLinks()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        const ServiceRow row { u"r"_s, u"Title"_s, {}, address };
        QCOMPARE(ServiceDetailsView::link(row).has_value(), opens);
        QVERIFY(!ServiceDetailsView::link(ServiceRow { u"r"_s, u"Title"_s, {}, std::nullopt }));
    }

    // The percent left is in the caption's own face with digits of one width: whatever the
    // figure, the line ends where it did.
    void percentLeftHasDigitsOfOneWidth()
    {
        ServiceDetailsView view;
        view.setValue(serviceDetailsWindowValue(89));
        QLabel *percent = nullptr;
        for (QLabel *label : view.findChildren<QLabel *>()) {
            if (label->text() == u"11% left"_s) {
                percent = label;
            }
        }
        QVERIFY(percent);
        QCOMPARE(percent->font().families(), Theme::families(Theme::TextFace::standard));
        QCOMPARE(QFontInfo(percent->font()).pixelSize(), 10);
        // The face's own digits differ in width.
        const QFontMetricsF metrics(percent->font());
        QVERIFY(metrics.horizontalAdvance(u"11"_s) < metrics.horizontalAdvance(u"88"_s));

        const auto end = [percent](const QString &text) {
            percent->setText(text);
            percent->resize(percent->sizeHint());
            QImage image(percent->size() * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(Qt::transparent);
            percent->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
            int right = -1;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (qAlpha(image.pixel(x, y)) > 0) {
                        right = std::max(right, x);
                    }
                }
            }
            return std::pair(percent->width(), right);
        };
        const auto ones = end(u"11% left"_s);
        QVERIFY(ones.second > 0);
        QCOMPARE(end(u"88% left"_s), ones);
        QCOMPARE(end(u"00% left"_s), ones);
    }

    void showsWindowsBeforeMetrics()
    {
        RemoteValue value = serviceDetailsWindowValue(95);
        value.usageWindows.first().resetsAt = QDateTime(QDate(2026, 4, 2), QTime(9, 30));
        value.metrics.append({ u"Requests"_s, u"1,204"_s });
        ServiceDetailsView view;
        view.setValue(value);
        QStringList texts = serviceDetailsTexts(view);
        QCOMPARE(texts.mid(0, 2), (QStringList { u"Weekly"_s, u"5% left"_s }));
        QVERIFY2(texts.value(2).startsWith(u"Resets Apr 2, 2026"_s), qPrintable(texts.value(2)));
        QVERIFY(!texts.contains(u"Requests"_s));
        // The window's label in the desktop's caption style, "Resets" in its smaller second one.
        for (const QLabel *label : view.findChildren<QLabel *>()) {
            if (label->text() == u"Weekly"_s || label->text().startsWith(u"Resets "_s)) {
                QCOMPARE(QFontInfo(label->font()).pixelSize(), 10);
                QCOMPARE(label->font().letterSpacing(), 0.0);
            }
        }

        value.usageWindows.clear();
        view.setValue(value);
        QCOMPARE(serviceDetailsTexts(view), (QStringList { u"Requests"_s, u"1,204"_s }));

        // Nothing to list shows nothing.
        view.setValue(RemoteValue {});
        QVERIFY(view.isHidden());
    }

    void rowsReadUntitledAndScrollWithinTheLimit()
    {
        RemoteValue value;
        for (int index = 0; index < 20; ++index) {
            value.rows.append({ QString::number(index), index == 0 ? QString() : u"Row %1"_s.arg(index),
                                QString(), u"https://example.com/%1"_s.arg(index) });
        }
        ServiceDetailsView view;
        view.resize(320, 400);
        view.setValue(value);
        view.show();
        const QStringList texts = serviceDetailsTexts(view);
        QCOMPARE(texts.value(0), u"Untitled"_s);
        // Each row keeps its subtitle line, empty or not.
        QCOMPARE(texts.value(1), QString());
        auto *scroll = view.findChild<QScrollArea *>();
        QVERIFY(scroll);
        QVERIFY(scroll->sizeHint().height() <= ServiceDetailsView::rowsHeightLimit);
        QVERIFY(scroll->widget()->sizeHint().height() > ServiceDetailsView::rowsHeightLimit);
    }

    // A title that fits one line takes one line: no blank line is kept under it; a longer one
    // takes two and is cut there.
    void rowTitlesTakeTheLinesTheyNeed()
    {
        RemoteValue value;
        const QString oneLine = u"Review pull request #42 in octo/hello"_s;
        value.rows = { { u"a"_s, oneLine, u"ENG-12"_s, std::nullopt },
                       { u"b"_s, QString(12, u'x').append(u' ').repeated(12), u"ENG-13"_s, std::nullopt } };
        ServiceDetailsView view;
        view.resize(300, 400);
        view.setValue(value);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QList<QLabel *> titles;
        for (QLabel *label : view.findChildren<QLabel *>()) {
            if (label->text() == oneLine || label->text().startsWith(u"xxxx"_s)) {
                titles.append(label);
            }
        }
        QCOMPARE(titles.size(), 2);
        QVERIFY(titles.first()->fontMetrics().horizontalAdvance(oneLine) < titles.first()->width());
        const int line = titles.first()->fontMetrics().lineSpacing();
        QTRY_COMPARE(titles.at(0)->height(), line);
        QCOMPARE(titles.at(1)->height(), 2 * line);
        // The card holds its lines and its insets, no more.
        const QWidget *card = titles.at(0)->parentWidget();
        QVERIFY2(card->height() <= 8 + line + 3 + titles.at(0)->fontMetrics().lineSpacing() + 8 + 2,
                 qPrintable(QString::number(card->height())));
        // Two rows fit the list whole: nothing to scroll.
        QVERIFY(!view.findChild<QScrollArea *>()->verticalScrollBar()->isVisible());
    }

    void barTakesTheWarningColour_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::newRow("light") << ColorScheme::light;
        QTest::newRow("dark") << ColorScheme::dark;
    }
    void barTakesTheWarningColour()
    {
        QFETCH(ColorScheme, scheme);
        const QColor orange = ThemeColor::hue(ThemeColor::Hue::orange).resolve(scheme);
        const QColor accent = ThemeColor::electric().resolve(scheme);
        for (const double used : { 95.0, 85.0 }) {
            ServiceDetailsView view;
            view.setPalette(Theme::palette(scheme));
            view.setAutoFillBackground(true);
            view.resize(320, 60);
            view.setValue(serviceDetailsWindowValue(used));
            const QImage picture = view.grab().toImage();
            const bool warning = used > 90;
            QCOMPARE(serviceDetailsPixelsNear(picture, orange) > 0, warning);
            QCOMPARE(serviceDetailsPixelsNear(picture, accent) > 0, !warning);
        }
    }
};

QTEST_MAIN(ServiceDetailsViewTest)
#include "ServiceDetailsViewTest.moc"
