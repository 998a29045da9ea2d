#include "ui/theme/SymbolCatalog.h"

#include "model/common/BoundedFile.h"
#include "ui/UiLog.h"

#include <QDirIterator>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRawFont>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype cacheLimit = 1024;
const QString materialFamily = u"Material Icons"_s;

// Material glyphs keep two of their 24 units clear on every side; symbolic icons of the icon
// theme draw to their edges, so they are fitted into the same live area.
constexpr double liveArea = 20.0 / 24.0;

const QString dashedCircle = u"dashed-circle"_s;

// The icon font where its Debian package puts it, under each data folder. The font is about
// 350 KB; a file far larger is not it.
const QString materialFile = u"fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"_s;
constexpr qint64 largestFontFile = 8 * 1024 * 1024;

// The icon font, given to the program's own font list, so that the symbols draw whatever fonts
// the user's font settings list: a fontconfig set-up that leaves the font out would otherwise leave
// every control drawn with a symbol blank. The font is registered by the descriptor of the file
// as checked, kept open for the program's life: FreeType opens it again through /proc and maps
// it, so what it reads is the regular file checked, and only the pages of the glyphs drawn are
// resident, shared with every other program that draws the font.
void loadMaterialFont()
{
    static bool loaded = false;
    if (loaded) {
        return;
    }
    loaded = true;
    QStringList paths = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, materialFile,
                                                  QStandardPaths::LocateFile);
    // Also where the package installs it when the data folders name other places only.
    const QString installed = u"/usr/share/"_s + materialFile;
    if (!paths.contains(installed)) {
        paths.append(installed);
    }
    // The font list is filled first: a font added before it is loses to a system copy of the same
    // face (such as the package's WOFF2, which FreeType unpacks whole into memory) listed after it.
    QFontDatabase::families();
    for (const QString &path : std::as_const(paths)) {
        BoundedFile::Opened opened = BoundedFile::open(path, largestFontFile);
        if (!opened.result) {
            if (opened.result.refusal != BoundedFile::Refusal::missing) {
                qCWarning(lcTheme).noquote() << "The symbol font was not loaded from" << path << "because"
                                             << BoundedFile::reason(opened.result, u"the file"_s);
            }
            continue;
        }
        if (QFontDatabase::addApplicationFont(u"/proc/self/fd/"_s + QString::number(opened.file.get())) >= 0) {
            opened.file.release();
            return;
        }
        qCWarning(lcTheme).noquote() << "The symbol font at" << path << "is not a font.";
    }
}

// The font's strokes are 2 of its 24 units wide at its one weight. A heavier weight adds this
// share of that stroke, so that once the glyph is brought back to its size its strokes have grown
// as the text face's stems grow from its regular weight (a fifth for medium, nearly half for
// semibold, four fifths for bold).
double heavier(Theme::TextWeight weight)
{
    switch (weight) {
    case Theme::TextWeight::regular:
        return 0;
    case Theme::TextWeight::medium:
        return 0.27;
    case Theme::TextWeight::semibold:
        return 0.67;
    case Theme::TextWeight::bold:
        return 1.35;
    }
    return 0;
}

// The glyph with its strokes thickened for the weight, shrunk about its middle so that its ink
// spans what it spanned before.
QPainterPath weighted(const QPainterPath &glyph, int pixels, Theme::TextWeight weight)
{
    const double grow = pixels * 2.0 / 24.0 * heavier(weight);
    if (grow <= 0) {
        return glyph;
    }
    QPainterPathStroker stroker;
    stroker.setWidth(grow);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setCapStyle(Qt::SquareCap);
    const QPainterPath heavy = glyph.united(stroker.createStroke(glyph));
    const QRectF ink = glyph.boundingRect();
    const QRectF grown = heavy.boundingRect();
    const double scale = std::max(ink.width(), ink.height()) / std::max(grown.width(), grown.height());
    const QPointF middle = ink.center();
    return QTransform::fromTranslate(middle.x(), middle.y())
        .scale(scale, scale)
        .translate(-middle.x(), -middle.y())
        .map(heavy);
}

// A ring of twelve dashes with the outline weight of the font's glyphs: an outer radius of 10 and
// a stroke of 2 of its 24 units.
void drawDashedCircle(QPainter &painter, int pixels)
{
    constexpr int dashes = 12;
    const double unit = pixels / 24.0;
    const double stroke = 2 * unit;
    const double radius = 9 * unit;
    // The pattern is counted in stroke widths; one dash and its gap take a twelfth of the ring.
    const double period = 2 * M_PI * radius / stroke / dashes;
    QPen pen(Qt::black, stroke, Qt::CustomDashLine, Qt::FlatCap);
    pen.setDashPattern({ period * 0.6, period * 0.4 });
    // The ring starts in the middle of a dash, so that dashes sit at the top, bottom and sides.
    pen.setDashOffset(period * 0.3);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(pixels / 2.0, pixels / 2.0), radius, radius);
}

QString readMapping(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

SymbolCatalog &SymbolCatalog::shared()
{
    static SymbolCatalog catalog(readMapping(u":/halvorn/theme/symbol-map.txt"_s));
    return catalog;
}

SymbolCatalog::SymbolCatalog(const QString &mapping)
{
    const QStringList lines = mapping.split(u'\n');
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) {
            continue;
        }
        const QStringList fields = trimmed.split(u' ', Qt::SkipEmptyParts);
        if (fields.size() < 3) {
            continue;
        }
        Glyph glyph;
        if (fields.at(1) == "material"_L1) {
            bool ok = false;
            const uint codepoint = fields.at(2).toUInt(&ok, 16);
            if (!ok || codepoint == 0 || codepoint > 0x10FFFF) {
                continue;
            }
            glyph.codepoint = char32_t(codepoint);
        } else if (fields.at(1) == "adwaita"_L1) {
            glyph.source = Source::adwaita;
            glyph.icon = fields.at(2);
        } else if (fields.at(1) == "drawn"_L1 && fields.at(2) == dashedCircle) {
            glyph.source = Source::drawn;
            glyph.icon = fields.at(2);
        } else {
            continue;
        }
        m_glyphs.insert(fields.at(0), glyph);
    }
}

void SymbolCatalog::draw(QPainter &painter, const QRectF &box, const QString &name, const QColor &color,
                         Theme::TextWeight weight)
{
    if (!contains(name) || box.isEmpty()) {
        return;
    }
    const QTransform device = painter.deviceTransform();
    const double scale = std::hypot(device.m11(), device.m12());
    const double side = std::min(box.width(), box.height());
    const double wanted = side * scale;
    if (!std::isfinite(wanted) || wanted < 1 || wanted > 4096) {
        return;
    }
    const int pixels = int(std::lround(wanted));
    const QImage picture = render(name, pixels, color, weight);
    if (picture.isNull()) {
        return;
    }
    // Centre the picture, then move its corner onto a whole device pixel.
    const QPointF corner = box.center() - QPointF(side / 2, side / 2);
    const QPointF onDevice = device.map(corner);
    const QPointF snapped(std::round(onDevice.x()), std::round(onDevice.y()));
    bool invertible = false;
    const QTransform back = device.inverted(&invertible);
    QImage scaled = picture;
    scaled.setDevicePixelRatio(scale);
    painter.drawImage(invertible ? back.map(snapped) : corner, scaled);
}

void SymbolCatalog::drawFitted(QPainter &painter, const QRectF &frame, const QString &name,
                               const QColor &color)
{
    const QRectF unit = inkRect(name, 1);
    if (unit.isEmpty() || frame.isEmpty()) {
        return;
    }
    const double side = std::min(frame.width() / unit.width(), frame.height() / unit.height());
    const QPointF corner = frame.center() - unit.center() * side;
    draw(painter, QRectF(corner, QSizeF(side, side)), name, color);
}

QImage SymbolCatalog::render(const QString &name, int pixels, const QColor &color, Theme::TextWeight weight)
{
    const auto found = m_glyphs.constFind(name);
    if (found == m_glyphs.constEnd() || pixels < 1 || pixels > 4096) {
        return {};
    }
    const QString key = name + u'/' + QString::number(pixels) + u'/' + QString::number(color.rgba(), 16)
        + u'/' + QString::number(int(weight));
    if (const auto cached = m_cache.constFind(key); cached != m_cache.constEnd()) {
        return cached.value();
    }
    QImage picture = renderGlyph(found.value(), pixels, weight);
    if (!picture.isNull()) {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(picture.rect(), color);
    }
    if (m_cache.size() >= cacheLimit) {
        m_cache.clear();
    }
    m_cache.insert(key, picture);
    return picture;
}

QRectF SymbolCatalog::inkRect(const QString &name, double side)
{
    if (!contains(name) || !(side > 0)) {
        return {};
    }
    auto found = m_ink.constFind(name);
    if (found == m_ink.constEnd()) {
        // Measured once on a large picture, where a pixel is a small share of the glyph.
        constexpr int measured = 240;
        const QImage picture = renderGlyph(m_glyphs.value(name), measured, Theme::TextWeight::regular);
        int left = measured;
        int top = measured;
        int right = -1;
        int bottom = -1;
        for (int y = 0; y < picture.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                if (qAlpha(line[x]) > 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        const QRectF unit = right < 0
            ? QRectF()
            : QRectF(double(left) / measured, double(top) / measured, double(right + 1 - left) / measured,
                     double(bottom + 1 - top) / measured);
        found = m_ink.insert(name, unit);
    }
    const QRectF unit = found.value();
    return { unit.x() * side, unit.y() * side, unit.width() * side, unit.height() * side };
}

QImage SymbolCatalog::renderGlyph(const Glyph &glyph, int pixels, Theme::TextWeight weight)
{
    QImage picture(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    if (glyph.source == Source::drawn) {
        drawDashedCircle(painter, pixels);
        return picture;
    }

    if (glyph.source == Source::material) {
        loadMaterialFont();
        // The font is looked up for each new picture rather than held, so that no font object
        // outlives the application's font database.
        QFont font(materialFamily);
        font.setPixelSize(pixels);
        font.setHintingPreference(QFont::PreferNoHinting);
        const QRawFont raw = QRawFont::fromFont(font);
        if (!raw.isValid() || raw.familyName() != materialFamily) {
            return {};
        }
        const QList<quint32> indexes = raw.glyphIndexesForString(QString::fromUcs4(&glyph.codepoint, 1));
        if (indexes.isEmpty() || indexes.first() == 0) {
            return {};
        }
        // The font's em square is its full height above the baseline.
        QPainterPath path = raw.pathForGlyph(indexes.first());
        path.translate(0, raw.ascent());
        painter.fillPath(weighted(path, pixels, weight), Qt::black);
        return picture;
    }

    const QString file = adwaitaFile(glyph.icon);
    QSvgRenderer renderer(file);
    if (file.isEmpty() || !renderer.isValid()) {
        return {};
    }
    const double live = pixels * liveArea;
    const double inset = (pixels - live) / 2;
    renderer.render(&painter, QRectF(inset, inset, live, live));
    return picture;
}

QString SymbolCatalog::adwaitaFile(const QString &icon)
{
    if (!m_adwaitaIndexed) {
        m_adwaitaIndexed = true;
        const QStringList roots
            = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, u"icons/Adwaita/scalable"_s,
                                        QStandardPaths::LocateDirectory);
        for (const QString &root : roots) {
            QDirIterator files(root, { u"*-symbolic.svg"_s }, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                QString iconName = files.fileName();
                iconName.chop(int(qstrlen("-symbolic.svg")));
                if (!m_adwaitaFiles.contains(iconName)) {
                    m_adwaitaFiles.insert(iconName, path);
                }
            }
        }
    }
    return m_adwaitaFiles.value(icon);
}
