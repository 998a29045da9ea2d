#include "support/NoDesktopOpener.h"
#include "support/OpenedPanel.h"
#include "support/TestStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/BookmarksSection.h"
#include "ui/panels/sections/CalculatorSection.h"
#include "ui/panels/sections/ColorSection.h"
#include "ui/panels/sections/ConverterSection.h"
#include "ui/panels/sections/EmojiSection.h"
#include "ui/panels/sections/WebBrowser.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

template<typename Section>
struct OpenedTools : OpenedPanel
{
    using OpenedPanel::OpenedPanel;
    Section &section() const { return OpenedPanel::section<Section>(); }
};

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// Records the links handed to the desktop instead of opening them.
class ToolLinkRecorder : public QObject
{
    Q_OBJECT

public:
    ToolLinkRecorder()
    {
        for (const QString &scheme : { u"http"_s, u"https"_s, u"file"_s, u"ftp"_s }) {
            QDesktopServices::setUrlHandler(scheme, this, "record");
        }
    }
    ~ToolLinkRecorder() override
    {
        for (const QString &scheme : { u"http"_s, u"https"_s, u"file"_s, u"ftp"_s }) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }

    QList<QUrl> opened;

public Q_SLOTS:
    void record(const QUrl &url) { opened.append(url); }
};

} // namespace

class ToolSectionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatsForTheLocale_data();
    void formatsForTheLocale();
    void calculatorShowsResultsAndSentences();
    void calculatorResultCanBeSelected();
    void calculatorTakesTheKeyboardWhenItOpens();
    void colorStoresHexText_data();
    void colorStoresHexText();
    void colorShowsTheStoredText();
    void emojiCopiesAndRemembers();
    void emojiStandInTheirGrid();
    void theHeartIsInColour();
    void bookmarksValidateAndDeduplicate();
    void bookmarksOpenOnlyWebAddresses();
    void aBookmarkTheDesktopCannotOpenIsTold();
    void bookmarkRowsAreItemsOfTheColumn();
    void converterConvertsUnits();
};

void ToolSectionsTest::formatsForTheLocale_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");

    QTest::newRow("grouping and fraction") << 1234.5 << u"1,234.5"_s << u"1.234,5"_s;
    QTest::newRow("whole") << 40.0 << u"40"_s << u"40"_s;
    QTest::newRow("ten digits at most") << 1.0 / 3 << u"0.3333333333"_s << u"0,3333333333"_s;
    QTest::newRow("rounded to ten digits") << 2.0 / 3 << u"0.6666666667"_s << u"0,6666666667"_s;
    QTest::newRow("negative") << -2.5 << u"-2.5"_s << u"-2,5"_s;
    QTest::newRow("tiny rounds to zero") << -1e-12 << u"0"_s << u"0"_s;
    QTest::newRow("million") << 1e6 << u"1,000,000"_s << u"1.000.000"_s;
}

void ToolSectionsTest::formatsForTheLocale()
{
    QFETCH(double, value);
    QFETCH(QString, english);
    QFETCH(QString, german);
    QCOMPARE(CalculatorSection::format(value, QLocale(QLocale::English, QLocale::UnitedStates)), english);
    QCOMPARE(CalculatorSection::format(value, QLocale(QLocale::German, QLocale::Germany)), german);
}

void ToolSectionsTest::calculatorShowsResultsAndSentences()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    OpenedTools<CalculatorSection> calculator(u"calculator"_s);
    CalculatorSection &section = calculator.section();
    QVERIFY(!section.copyButton()->isEnabled());
    QCOMPARE(section.resultLabel()->text(), u"Use + \u2212 \u00D7 \u00F7 and parentheses."_s);
    // The hint is set small, in the text's own colour rather than a field's placeholder grey.
    const QLabel &hint = *section.resultLabel();
    QCOMPARE(hint.font().pixelSize(), 11);
    QCOMPARE(hint.font().weight(), QFont::Normal);
    QCOMPARE(hint.palette().color(hint.foregroundRole()), hint.palette().color(QPalette::WindowText));

    QTest::keyClick(section.inputField(), Qt::Key_Return);
    QCOMPARE(section.output(), u"Enter an expression."_s);
    QVERIFY(section.copyButton()->isEnabled());

    QTest::keyClicks(section.inputField(), u"(1000 + 234.5) \u00D7 1"_s);
    QTest::keyClick(section.inputField(), Qt::Key_Return);
    QCOMPARE(section.output(), u"1.234,5"_s);
    QCOMPARE(section.valueField()->text(), u"1.234,5"_s);
    section.copyButton()->click();
    QCOMPARE(clipboardText(), u"1.234,5"_s);

    section.inputField()->setText(u"1/0"_s);
    for (QPushButton *button : section.findChildren<QPushButton *>()) {
        if (button->text() == "Calculate"_L1) {
            button->click();
        }
    }
    QCOMPARE(section.output(), u"Cannot divide by zero."_s);
    section.copyButton()->click();
    QCOMPARE(clipboardText(), u"Cannot divide by zero."_s);
    QLocale::setDefault(QLocale::c());
}

// The result line can be selected and copied, whatever it holds: a value wider than the panel
// (1e308 with its separators: 411 characters) stays on one line inside the panel, and selecting
// all of it takes all of it, as Copy does.
void ToolSectionsTest::calculatorResultCanBeSelected()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    OpenedTools<CalculatorSection> calculator(u"calculator"_s);
    CalculatorSection &section = calculator.section();
    QVERIFY(section.resultLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);

    const auto selected = [](QLineEdit &line) {
        line.setFocus(Qt::MouseFocusReason);
        line.selectAll();
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(&line, QKeySequence::Copy);
        return clipboardText();
    };
    for (const QString &expression : QStringList { u"160 / 4"_s, u"1"_s + QString(308, u'0') }) {
        section.inputField()->setText(expression);
        section.calculate();
        QLineEdit &value = *section.valueField();
        QTRY_VERIFY(value.isVisible());
        QVERIFY(!section.resultLabel()->isVisible());
        QVERIFY(value.isReadOnly());
        QCOMPARE(value.text(), section.output());
        QTRY_VERIFY(value.geometry().right() <= section.width());
        QCOMPARE(selected(value), section.output());
    }
    QLocale::setDefault(QLocale::c());
    QCOMPARE(section.output().size(), 411);
    section.copyButton()->click();
    QCOMPARE(clipboardText(), section.output());

    // A sentence wraps whole, and can be selected too.
    section.inputField()->setText(u"1/0"_s);
    section.calculate();
    QLabel &result = *section.resultLabel();
    QTRY_VERIFY(result.isVisible());
    QVERIFY(!section.valueField()->isVisible());
    QVERIFY(result.wordWrap());
    QVERIFY(result.textInteractionFlags() & Qt::TextSelectableByMouse);
    QCOMPARE(result.text(), u"Cannot divide by zero."_s);
}

// The field has the keyboard once the panel is open: a typed space goes into it, and does not
// press the header's settings button.
void ToolSectionsTest::calculatorTakesTheKeyboardWhenItOpens()
{
    OpenedTools<CalculatorSection> calculator(u"calculator"_s);
    QSignalSpy edit(calculator.panel.get(), &WidgetPanel::editRequested);
    calculator.panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(calculator.panel.get()));
    QTRY_COMPARE(QApplication::focusWidget(), calculator.section().inputField());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(calculator.section().inputField()->text(), u" "_s);
    QCOMPARE(edit.count(), 0);
}

void ToolSectionsTest::colorStoresHexText_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("hex");

    QTest::newRow("white") << QColor(Qt::white) << u"#FFFFFF"_s;
    QTest::newRow("mid grey truncates") << QColor::fromRgbF(0.5f, 0.5f, 0.5f) << u"#7F7F7F"_s;
    QTest::newRow("almost full") << QColor::fromRgbF(0.999f, 0, 0) << u"#FE0000"_s;
    QTest::newRow("from another model") << QColor::fromHsv(240, 255, 255) << u"#0000FF"_s;
}

void ToolSectionsTest::colorStoresHexText()
{
    QFETCH(QColor, color);
    QFETCH(QString, hex);
    OpenedTools<ColorSection> picker(u"colorPicker"_s);
    picker.section().pick(color);
    QCOMPARE(picker.option(u"hex"_s), hex);
    QCOMPARE(picker.section().hexLabel()->text(), hex);
}

void ToolSectionsTest::colorShowsTheStoredText()
{
    OpenedTools<ColorSection> missing(u"colorPicker"_s);
    QCOMPARE(missing.section().hexLabel()->text(), u"#00A8FF"_s);
    for (QPushButton *button : missing.section().findChildren<QPushButton *>()) {
        if (button->text() == "Copy HEX"_L1) {
            button->click();
        }
    }
    QCOMPARE(clipboardText(), u"#00A8FF"_s);

    OpenedTools<ColorSection> typed(u"colorPicker"_s, { { u"hex"_s, u"blue"_s } });
    QCOMPARE(typed.section().hex(), u"blue"_s);
    QCOMPARE(typed.section().hexLabel()->text(), u"blue"_s);
}

void ToolSectionsTest::emojiCopiesAndRemembers()
{
    OpenedTools<EmojiSection> emoji(u"emojiRecents"_s);
    QCOMPARE(EmojiSection::emoji().size(), 28);
    const QList<QAbstractButton *> buttons = emoji.section().buttons();
    QCOMPARE(buttons.size(), 28);
    QCOMPARE(buttons.at(12)->toolTip(), u"Copy \U0001F525"_s);

    buttons.at(12)->click();
    QCOMPARE(clipboardText(), u"\U0001F525"_s);
    QCOMPARE(emoji.option(u"emoji"_s), u"\U0001F525"_s);

    // The heart keeps its presentation selector: two code points.
    buttons.at(11)->click();
    QCOMPARE(emoji.option(u"emoji"_s).toUcs4(), (QList<uint> { 0x2764, 0xFE0F }));
}

// Plain buttons a line of 26-point text tall, in seven columns of one width the default spacing
// apart, their rows 12 points apart.
void ToolSectionsTest::emojiStandInTheirGrid()
{
    OpenedTools<EmojiSection> emoji(u"emojiRecents"_s);
    QVERIFY(QTest::qWaitForWindowExposed(emoji.panel.get()));
    // As tall as it asks, as its window makes it.
    QWidget &panel = *emoji.panel;
    panel.resize(panel.width(),
                 panel.hasHeightForWidth() ? panel.heightForWidth(panel.width()) : panel.sizeHint().height());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QList<QAbstractButton *> buttons = emoji.section().buttons();
    const QFont text
        = Theme::textFont(Theme::TextSize::largeTitle, Theme::TextWeight::regular, Theme::TextFace::standard);
    const int line = int(std::ceil(QFontMetricsF(text).height()));
    QCOMPARE(QFontInfo(buttons.first()->font()).pixelSize(), 26);
    QVERIFY(qAbs(buttons.first()->font().letterSpacing() + 0.4) < 1.0 / 64);
    for (qsizetype index = 0; index < buttons.size(); ++index) {
        const QRect cell = buttons.at(index)->geometry();
        QCOMPARE(cell.height(), line);
        QVERIFY2(std::abs(cell.width() - buttons.first()->width()) <= 1, qPrintable(QString::number(index)));
        if (index % EmojiSection::columns != 0) {
            QCOMPARE(cell.left() - buttons.at(index - 1)->geometry().right() - 1, 8);
        }
        if (index >= EmojiSection::columns) {
            QCOMPARE(cell.top() - buttons.at(index - EmojiSection::columns)->geometry().bottom() - 1, 12);
        }
    }
}

// The heart asked for in its emoji presentation is the red colour emoji, not a white outline.
void ToolSectionsTest::theHeartIsInColour()
{
    OpenedTools<EmojiSection> emoji(u"emojiRecents"_s);
    QAbstractButton *heart = emoji.section().buttons().at(11);
    QCOMPARE(heart->text().toUcs4(), (QList<uint> { 0x2764, 0xFE0F }));
    QImage picture(heart->size() * 2, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    heart->render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
    int red = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            red += pixel.alpha() > 200 && pixel.red() > 180 && pixel.green() < 90 && pixel.blue() < 110 ? 1
                                                                                                        : 0;
        }
    }
    QVERIFY2(red > 200, qPrintable(QString::number(red)));
}

void ToolSectionsTest::bookmarksValidateAndDeduplicate()
{
    OpenedTools<BookmarksSection> bookmarks(u"bookmarks"_s);
    BookmarksSection &section = bookmarks.section();
    QVERIFY(!section.saveButton()->isEnabled());

    QTest::keyClick(section.inputField(), Qt::Key_Return);
    QCOMPARE(section.output(), u"Enter a valid web address."_s);

    for (const QString &refused : { u"ftp://example.org"_s, u"example.org"_s, u"file:///etc/passwd"_s }) {
        section.inputField()->setText(refused);
        section.saveButton()->click();
        QCOMPARE(section.output(), u"Enter a valid web address."_s);
        QCOMPARE(section.inputField()->text(), refused);
    }
    QVERIFY(!bookmarks.panel->widget().options.contains(u"urls"_s));

    section.inputField()->setText(u"https://example.org"_s);
    section.saveButton()->click();
    QCOMPARE(section.output(), QString());
    QCOMPARE(section.inputField()->text(), QString());
    section.inputField()->setText(u"http://example.net/"_s);
    QTest::keyClick(section.inputField(), Qt::Key_Return);
    section.inputField()->setText(u"https://example.org"_s);
    section.saveButton()->click();
    QCOMPARE(bookmarks.option(u"urls"_s), u"https://example.org\nhttp://example.net/"_s);
    QCOMPARE(section.shown(), (QStringList { u"https://example.org"_s, u"http://example.net/"_s }));

    section.remove(u"https://example.org"_s);
    section.remove(u"http://example.net/"_s);
    QVERIFY(bookmarks.panel->widget().options.contains(u"urls"_s));
    QCOMPARE(bookmarks.option(u"urls"_s), QString());
    QTRY_VERIFY(section.shown().isEmpty());
}

// The rows sit in the section's column like its other items: 12 apart, and no gap of their own
// when there are none.
void ToolSectionsTest::bookmarkRowsAreItemsOfTheColumn()
{
    OpenedTools<BookmarksSection> bookmarks(u"bookmarks"_s);
    BookmarksSection &section = bookmarks.section();
    QTest::keyClick(section.inputField(), Qt::Key_Return);
    const QLabel *message = nullptr;
    for (const QLabel *label : section.findChildren<QLabel *>()) {
        if (label->text() == u"Enter a valid web address."_s) {
            message = label;
        }
    }
    QVERIFY(message);
    const auto gap = [](const QWidget *above, const QWidget *below) {
        return below->mapTo(below->window(), QPoint()).y() - above->mapTo(above->window(), QPoint()).y()
            - above->height();
    };
    QTRY_COMPARE(gap(section.saveButton(), message), 12);

    bookmarks.store->set(bookmarks.id, u"urls"_s, u"https://example.org"_s);
    QTRY_COMPARE(section.shown(), QStringList { u"https://example.org"_s });
    const QPushButton *row = nullptr;
    for (const QPushButton *button : section.findChildren<QPushButton *>()) {
        if (button->text() == u"https://example.org"_s) {
            row = button;
        }
    }
    QVERIFY(row);
    QTRY_COMPARE(gap(section.saveButton(), row->parentWidget()), 12);
    QTRY_COMPARE(gap(row->parentWidget(), message), 12);
}

void ToolSectionsTest::bookmarksOpenOnlyWebAddresses()
{
    ToolLinkRecorder recorder;
    // Lists also arrive by import, Space or transfer, so what is stored is checked on opening.
    OpenedTools<BookmarksSection> bookmarks(
        u"bookmarks"_s,
        { { u"urls"_s, u"file:///etc/passwd\n\nftp://example.org\nhttps://example.org/a"_s } });
    BookmarksSection &section = bookmarks.section();
    QCOMPARE(section.shown().size(), 3);
    QVERIFY(!section.open(u"file:///etc/passwd"_s));
    QVERIFY(!section.open(u"ftp://example.org"_s));
    QVERIFY(!section.open(u"javascript:alert(1)"_s));
    QVERIFY(recorder.opened.isEmpty());

    // The rows' buttons: only the web address reaches the desktop.
    for (QPushButton *button : section.findChildren<QPushButton *>()) {
        if (button != section.saveButton()) {
            button->click();
        }
    }
    QCOMPARE(recorder.opened, QList<QUrl> { QUrl(u"https://example.org/a"_s) });
    // Refusing what is not a web address is no failure of the desktop's.
    QCOMPARE(bookmarks.store->error(), std::nullopt);
}

// With no browser the desktop can hand the page to, the panel says so.
void ToolSectionsTest::aBookmarkTheDesktopCannotOpenIsTold()
{
    const NoDesktopOpener noOpener;
    OpenedTools<BookmarksSection> bookmarks(u"bookmarks"_s, { { u"urls"_s, u"https://example.org/a"_s } });
    for (QPushButton *button : bookmarks.section().findChildren<QPushButton *>()) {
        if (button->toolTip() == u"https://example.org/a"_s) {
            button->click();
        }
    }
    QCOMPARE(bookmarks.store->error(), std::optional(WebBrowser::unopenedSentence()));
}

void ToolSectionsTest::converterConvertsUnits()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    OpenedTools<ConverterSection> converter(u"converter"_s);
    ConverterSection &section = converter.section();
    QCOMPARE(section.groupBox()->currentText(), u"Length"_s);
    QCOMPARE(section.amountField()->text(), u"1"_s);
    QCOMPARE(section.fromBox()->currentText(), u"m"_s);
    QCOMPARE(section.toBox()->currentText(), u"ft"_s);
    QCOMPARE(section.resultText(), u"3.28084 ft"_s);

    section.groupBox()->setCurrentText(u"Temperature"_s);
    section.amountField()->setText(u"212"_s);
    section.fromBox()->setCurrentText(u"\u00B0F"_s);
    section.toBox()->setCurrentText(u"\u00B0C"_s);
    QCOMPARE(section.resultText(), u"100 \u00B0C"_s);
    QVERIFY(!section.showsFailure());

    // A result beyond a double's range is refused with the one failure text.
    section.groupBox()->setCurrentText(u"Area"_s);
    section.fromBox()->setCurrentText(u"km\u00B2"_s);
    section.toBox()->setCurrentText(u"m\u00B2"_s);
    section.amountField()->setText(u"1e306"_s);
    QCOMPARE(section.resultText(), u"Enter a number."_s);
    QVERIFY(section.showsFailure());
    QLocale::setDefault(QLocale::c());
}

QTEST_MAIN(ToolSectionsTest)
#include "ToolSectionsTest.moc"
