/*
 * Checks where a video's rectangle lands in a picture of its window, and how a window reading is
 * decoded from JSON. One helper builds a reading from eight numbers, the other writes it out as
 * JSON, which most of the decoding rows then alter by a single key. Limits are tested from both
 * sides, one row just inside and one just outside. The slots share no state, so they can run alone
 * or in any order.
 */
#include "services/media/VideoViewport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <limits>

namespace {

// The window position is fixed at 100, 50, since the rectangles expected below are counted from
// the image's own corner and are not shifted by it. All arguments are doubles passed on in order,
// so a swapped pair compiles unnoticed.
VideoViewport viewport(double x, double y, double width, double height, double outerWidth, double outerHeight,
                       double innerWidth, double innerHeight)
{
    return { x, y, width, height, outerWidth, outerHeight, innerWidth, innerHeight, 100, 50 };
}

// Rows start from this complete object and change one key, so a refusal can only come from that
// key. A key misspelt here would make the "all ten" row fail.
QJsonObject object(const VideoViewport &v)
{
    return { { "x", v.x },
             { "y", v.y },
             { "width", v.width },
             { "height", v.height },
             { "outerWidth", v.outerWidth },
             { "outerHeight", v.outerHeight },
             { "innerWidth", v.innerWidth },
             { "innerHeight", v.innerHeight },
             { "screenX", v.screenX },
             { "screenY", v.screenY } };
}

const double viewportInfinity = std::numeric_limits<double>::infinity();
const double viewportNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Qt Test pairs a test slot with the slot of the same name ending in _data and runs it once per
// row, so the two must be renamed together.
class VideoViewportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected numbers follow from the chrome: half of outerWidth - innerWidth is the left
    // inset, and the height difference less that half is the top inset. The result is scaled by
    // image size over outer size, each axis on its own.
    void crop_data()
    {
        QTest::addColumn<VideoViewport>("viewport");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRect>("expected");

        // Left inset 0, top inset 900 - 800 = 100, so the video starts at 100 + 56 = 156. The
        // second row doubles the image and every number with it: 156 becomes 312.
        const VideoViewport noSides = viewport(0, 56, 1280, 720, 1280, 900, 1280, 800);
        QTest::newRow("no side borders") << noSides << QSize(1280, 900) << QRect(0, 156, 1280, 720);
        QTest::newRow("two pixels a point") << noSides << QSize(2560, 1800) << QRect(0, 312, 2560, 1440);
        // Left inset 1, top inset 101; exactly (23, 282.5, 1280, 720), rounded outward.
        QTest::newRow("fractions widen outward") << viewport(10.5, 40.25, 640, 360, 1282, 902, 1280, 800)
                                                 << QSize(2564, 1804) << QRect(23, 282, 1280, 721);
        // The video's top edge falls at 100 - 100 = 0, over the chrome. Only the part inside the
        // page counts: from 100 to 720, which is 620 high.
        QTest::newRow("scrolled out at the top") << viewport(0, -100, 1280, 720, 1280, 900, 1280, 800)
                                                 << QSize(1280, 900) << QRect(0, 100, 1280, 620);
        // The limits themselves still pass. A width difference of 32 gives a left inset of 16 and
        // a top inset of 100 - 16 = 84.
        QTest::newRow("side chrome of exactly 32")
            << viewport(0, 0, 640, 360, 1312, 900, 1280, 800) << QSize(1312, 900) << QRect(16, 84, 640, 360);
        QTest::newRow("top chrome of exactly 160")
            << viewport(0, 0, 640, 360, 1280, 960, 1280, 800) << QSize(1280, 960) << QRect(0, 160, 640, 360);
        // The scale is 400 / 200 = 2 across but 200 / 200 = 1 down, so using one factor for both
        // axes would fail here.
        QTest::newRow("sizes differ across and down")
            << viewport(0, 0, 100, 100, 200, 200, 200, 100) << QSize(400, 200) << QRect(0, 100, 200, 100);
    }

    void crop()
    {
        // From here on `viewport` is the row's value and hides the helper function of that name.
        QFETCH(VideoViewport, viewport);
        QFETCH(QSize, image);
        QFETCH(QRect, expected);
        QCOMPARE(viewport.crop(image.width(), image.height()), std::optional(expected));
    }

    void noCrop_data()
    {
        QTest::addColumn<VideoViewport>("viewport");
        QTest::addColumn<QSize>("image");

        // Half a unit past the limits that crop_data accepts.
        QTest::newRow("side chrome 32.5")
            << viewport(0, 0, 640, 360, 1312.5, 900, 1280, 800) << QSize(1312, 900);
        QTest::newRow("top chrome 160.5")
            << viewport(0, 0, 640, 360, 1280, 960.5, 1280, 800) << QSize(1280, 960);
        // The visible page ends at 800. A video starting there shows nothing, and one starting at
        // 799 leaves a strip one unit high, which is refused as well.
        QTest::newRow("below the visible area")
            << viewport(0, 800, 640, 360, 1280, 900, 1280, 800) << QSize(1280, 900);
        QTest::newRow("one unit visible")
            << viewport(0, 799, 640, 360, 1280, 900, 1280, 800) << QSize(1280, 900);
        QTest::newRow("window narrower than the page")
            << viewport(0, 0, 640, 360, 1200, 900, 1280, 800) << QSize(1280, 900);
        // The outer sizes are the larger ones here, yet the side inset of (1304 - 1280) / 2 = 12
        // leaves 10 - 12 = -2 at the top.
        QTest::newRow("top inset below zero")
            << viewport(0, 0, 640, 360, 1304, 810, 1280, 800) << QSize(1304, 810);
        QTest::newRow("image without width")
            << viewport(0, 56, 1280, 720, 1280, 900, 1280, 800) << QSize(0, 900);
        QTest::newRow("image without height")
            << viewport(0, 56, 1280, 720, 1280, 900, 1280, 800) << QSize(1280, 0);
        QTest::newRow("video one unit wide")
            << viewport(0, 56, 1, 720, 1280, 900, 1280, 800) << QSize(1280, 900);
        QTest::newRow("page one unit high") << viewport(0, 0, 10, 10, 1280, 100, 1280, 1) << QSize(1280, 100);
        QTest::newRow("not a number")
            << viewport(viewportNaN, 56, 1280, 720, 1280, 900, 1280, 800) << QSize(1280, 900);
        // The window position plays no part in the expected rectangles, but an infinite one must
        // still refuse the crop.
        VideoViewport endless = viewport(0, 56, 1280, 720, 1280, 900, 1280, 800);
        endless.screenY = viewportInfinity;
        QTest::newRow("endless window position") << endless << QSize(1280, 900);
    }

    void noCrop()
    {
        QFETCH(VideoViewport, viewport);
        QFETCH(QSize, image);
        QCOMPARE(viewport.crop(image.width(), image.height()), std::nullopt);
    }

    void decode_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("decoded");

        const VideoViewport plain = viewport(0, 56, 1280, 720, 1280, 900, 1280, 800);
        QTest::newRow("all ten") << QJsonValue(object(plain)) << true;
        QJsonObject extra = object(plain);
        extra.insert("zoom", 2);
        QTest::newRow("extra keys ignored") << QJsonValue(extra) << true;
        // Text is refused even when it spells a number: "12" is not converted.
        for (const char *key : { "x", "innerHeight", "screenY" }) {
            QJsonObject missing = object(plain);
            missing.remove(key);
            QTest::addRow("without %s", key) << QJsonValue(missing) << false;
            QJsonObject text = object(plain);
            text.insert(key, "12");
            QTest::addRow("%s as text", key) << QJsonValue(text) << false;
        }
        // The bound of 100000 is exclusive on both sides. %g keeps six significant digits, just
        // enough to print 99999.5 in full and keep the row names apart.
        for (const double edge : { 99999.5, -99999.5 }) {
            QJsonObject near = object(plain);
            near.insert("screenX", edge);
            QTest::addRow("%g accepted", edge) << QJsonValue(near) << true;
        }
        // Infinity is put straight into the object, because JSON text has no way to write it.
        for (const double edge : { 100000.0, -100000.0, viewportInfinity }) {
            QJsonObject far = object(plain);
            far.insert("screenX", edge);
            QTest::addRow("%g refused", edge) << QJsonValue(far) << false;
        }
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("an array") << QJsonValue(QJsonArray { 1, 2 }) << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
    }

    void decode()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, decoded);
        const std::optional<VideoViewport> read = VideoViewport::decode(value);
        // A mismatch leaves the slot here, so `read` is dereferenced below only when it holds a
        // value.
        QCOMPARE(read.has_value(), decoded);
        if (decoded) {
            QCOMPARE(read->x, value["x"].toDouble());
            QCOMPARE(read->screenY, value["screenY"].toDouble());
        }
    }

    // Only the last field differs, by half a unit (50 against 50.5), so a comparison that skipped
    // it or rounded to whole pixels would be caught.
    void equalityHasNoTolerance()
    {
        const VideoViewport a = viewport(0, 56, 1280, 720, 1280, 900, 1280, 800);
        VideoViewport b = a;
        QVERIFY(a == b);
        b.screenY += 0.5;
        QVERIFY(!(a == b));
    }
};

QTEST_GUILESS_MAIN(VideoViewportTest)
#include "VideoViewportTest.moc"
