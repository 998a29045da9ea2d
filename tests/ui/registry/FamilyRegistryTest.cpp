/*
 * Checks the table that links widget families to their tile and panel section, from both ends:
 * each family of the catalog has one row, and each row belongs to such a family and makes views
 * that work. The drawing test takes its cases from the table itself, so a new row is covered
 * without a change here. For each row it picks a kind of that family, builds a context on the
 * store shared by the tests, compares the row's views with those the dock and the panel choose,
 * and counts painted pixels.
 */
#include "ui/registry/FamilyRegistry.h"

#include "model/catalog/Catalog.h"
#include "model/catalog/WidgetFamily.h"
#include "support/TestStore.h"
#include "ui/diagnostics/OffscreenCapture.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/HintSection.h"
#include "ui/tiles/host/TileDispatch.h"
#include "ui/tiles/host/TileView.h"
#include "ui/tiles/host/WidgetContext.h"

#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The families the catalog gives, the fallback's included.
QSet<QString> catalogFamilies()
{
    QSet<QString> result;
    for (const WidgetDefinition &definition : Catalog::items()) {
        result.insert(definition.family);
    }
    // An id the catalog doesn't list yields the fallback definition, whose family may not be among
    // the items. The set absorbs it if it is.
    result.insert(Catalog::find(u"notACatalogKind"_s).family);
    return result;
}

// The first kind of a family in catalog order, or the fallback's when the catalog lists none.
QString kindOf(QLatin1StringView family)
{
    for (const WidgetDefinition &definition : Catalog::items()) {
        if (definition.family == family) {
            return definition.id;
        }
    }
    // Kept in step with `catalogFamilies()`, which looks up the same unlisted id, so the
    // fallback's family also gets a kind to draw.
    return u"notACatalogKind"_s;
}

// The share of pixels of a picture that are not fully transparent.
double inkOf(const QImage &image)
{
    // Both the cast to QRgb and `qAlpha` below need 32-bit pixels with the alpha in its QRgb
    // place, whatever format came in.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    qsizetype inked = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        inked += std::count_if(line, line + argb.width(), [](QRgb pixel) { return qAlpha(pixel) > 0; });
    }
    // A null image counts as no ink instead of dividing zero by zero.
    return argb.isNull() ? 0 : double(inked) / double(argb.width() * argb.height());
}

QImage paintTile(const TileView &view, const QSizeF &size, ColorScheme scheme)
{
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialized memory; without this, leftover bytes would be counted as
    // ink.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.paint(painter, QRectF(QPointF(), size), scheme);
    return image;
}

} // namespace

class FamilyRegistryTest : public QObject
{
    Q_OBJECT

    TestStore m_test;
    AppStore *m_store = nullptr;

private Q_SLOTS:
    // Qt Test runs this before the other slots, so `m_store` is set by the time a test uses it.
    // The one store then serves them all.
    void initTestCase() { m_store = &m_test.create(); }
    void everyCatalogFamilyHasExactlyOneRow();
    void findsFamiliesByExactText_data();
    void findsFamiliesByExactText();
    void rowsDraw_data();
    void rowsDraw();
};

void FamilyRegistryTest::everyCatalogFamilyHasExactlyOneRow()
{
    const QSet<QString> families = catalogFamilies();
    // Counts the rows of each family, so that a doubled row is noticed as well as a missing one.
    QHash<QString, int> rowsOf;
    for (const FamilyRegistry::Row &row : FamilyRegistry::rows()) {
        ++rowsOf[QString(row.family)];
        QVERIFY2(row.tile, qPrintable(QString(row.family)));
        // A row of no catalog family is dead weight, or a family misspelt.
        QVERIFY2(families.contains(row.family), qPrintable(QString(row.family)));
    }
    for (const QString &family : families) {
        // `value()` gives 0 for a family without a row, so the message reads "name: 0" for a
        // missing row and "name: 2" for a doubled one.
        QVERIFY2(rowsOf.value(family) == 1,
                 qPrintable(family + u": "_s + QString::number(rowsOf.value(family))));
    }
}

void FamilyRegistryTest::findsFamiliesByExactText_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("found");
    QTest::newRow("a family") << QString(WidgetFamily::clock) << true;
    QTest::newRow("the fallback's family") << QString(WidgetFamily::integration) << true;
    QTest::newRow("other letter case") << u"Clock"_s << false;
    QTest::newRow("trailing space") << u"clock "_s << false;
    QTest::newRow("a prefix") << u"clo"_s << false;
    // The hint is what a panel shows when a family has no section. It is not a family itself, so
    // looking it up must find nothing.
    QTest::newRow("the hint's name") << QString(FamilyRegistry::hintSection) << false;
    QTest::newRow("empty") << QString() << false;
}

void FamilyRegistryTest::findsFamiliesByExactText()
{
    QFETCH(QString, family);
    QFETCH(bool, found);
    const FamilyRegistry::Row *row = FamilyRegistry::find(family);
    QCOMPARE(row != nullptr, found);
    if (row) {
        QCOMPARE(QString(row->family), family);
    }
}

void FamilyRegistryTest::rowsDraw_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("kind");
    for (const FamilyRegistry::Row &row : FamilyRegistry::rows()) {
        const QString family(row.family);
        QTest::newRow(qPrintable(family)) << family << kindOf(row.family);
    }
}

void FamilyRegistryTest::rowsDraw()
{
    QFETCH(QString, family);
    QFETCH(QString, kind);
    const FamilyRegistry::Row *row = FamilyRegistry::find(family);
    QVERIFY(row);
    // Not added to the store; the context and the panel are handed the widget directly.
    const DockWidget widget { QUuid::createUuid(), kind, {}, {} };
    const WidgetContext context { widget, m_store, m_store->now(), Catalog::find(kind) };
    // Catches a row whose family has no kind: `kindOf()` then returned the fallback's id, and the
    // definition found for it belongs to another family.
    QCOMPARE(context.definition.family, family);

    // The tile: the row's view is the one the dock shows, and it draws in both schemes; only the
    // space between tiles is meant to stay clear.
    const std::unique_ptr<TileView> tile = row->tile(context);
    QVERIFY(tile);
    // The two tiles are separate objects, so their class names are compared; for C strings
    // QCOMPARE compares the text, not the pointers.
    QCOMPARE(TileDispatch::view(context)->metaObject()->className(), tile->metaObject()->className());
    const QSizeF size(context.definition.width, 64);
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        const double ink = inkOf(paintTile(*tile, size, scheme));
        if (family == WidgetFamily::space) {
            QCOMPARE(ink, 0.0);
        } else {
            QVERIFY2(ink > 0, qPrintable(family));
        }
    }

    // The section: the panel shows what the row makes, and it draws; a family without a
    // section points to the widget's settings.
    WidgetPanel panel(widget.id, *m_store, widget);
    QVERIFY(panel.content());
    if (!row->section) {
        QVERIFY(qobject_cast<HintSection *>(panel.content()));
        QCOMPARE(panel.section(), QString(FamilyRegistry::hintSection));
        return;
    }
    // Parent and owner of the section. Declared after `panel`, it is destroyed first, so the
    // section goes while the panel it was made for still exists.
    QWidget host;
    QWidget *section = row->section(panel, &host);
    QVERIFY(section);
    QCOMPARE(panel.content()->metaObject()->className(), section->metaObject()->className());
    // Without this, a row that made the hint itself would pass the comparison of class names
    // above.
    QVERIFY(!qobject_cast<HintSection *>(section));
    const QImage drawn
        = captureOffscreen(*section, WidgetPanel::panelWidth - 44, 240, 1, ColorScheme::light, 0ms, false);
    QVERIFY2(inkOf(drawn) > 0, qPrintable(family));
}

QTEST_MAIN(FamilyRegistryTest)
#include "FamilyRegistryTest.moc"
