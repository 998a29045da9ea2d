// Times the pictures and icons work a user waits on or that runs at every drawing:
// - matching the folder icon library with a two-word query over 2,000 entries, which runs each
//   time the folder icons window draws its grid: goal at most 2 ms. Its peer, the same pass with
//   an empty query, is the filtering and copying alone, without search texts or folding; a
//   library whose names all carry accents shows the folding's slower path.
// - shaping a 4,000 × 3,000 photograph into a 512-pixel icon, as applying a custom icon does:
//   goal below its peer, a plain full-size decode of the same photograph, which the bounded
//   decode is there to avoid.
// - removing the background of a 1,000 × 800 picture (decoded to fit 512), for the record: the
//   editor runs it off the main thread with a spinner.
// Run: QT_QPA_PLATFORM=offscreen build/benchmarks/icons_benchmark

#include "model/icons/FolderIconCatalog.h"
#include "services/icons/AppIconService.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int entryCount = 2000;

// A library of 2,000 icons in 20 categories, named from two word lists, with tags and topics.
FolderIconCatalog largeCatalog(bool accented)
{
    static const QStringList colours { u"Blue"_s,  u"Red"_s,   u"Green"_s, u"Amber"_s,  u"Slate"_s,
                                       u"Ivory"_s, u"Coral"_s, u"Teal"_s,  u"Violet"_s, u"Sand"_s };
    static const QStringList things { u"Tree"_s, u"River"_s, u"Stone"_s, u"Cloud"_s, u"Leaf"_s,
                                      u"Wave"_s, u"Field"_s, u"Peak"_s,  u"Shell"_s, u"Spark"_s,
                                      u"Cup"_s,  u"Book"_s,  u"Lamp"_s,  u"Star"_s,  u"Road"_s,
                                      u"Gate"_s, u"Moon"_s,  u"Sun"_s,   u"Seed"_s,  u"Bird"_s };
    FolderIconCatalog catalog;
    for (int category = 0; category < 20; ++category) {
        const QString id = u"category-"_s + QString::number(category);
        catalog.categories.append(
            { id, (accented ? u"Catégorie "_s : u"Category "_s) + QString::number(category), QString(),
              u"folder"_s, u"#888888"_s, u"icon-"_s + QString::number(category) });
    }
    for (int index = 0; index < entryCount; ++index) {
        FolderIconEntry entry;
        entry.id = u"icon-"_s + QString::number(index);
        const QString colour = colours.at(index % colours.size());
        const QString thing = things.at((index / colours.size()) % things.size());
        entry.name = colour + u' ' + thing + (accented ? u" Café "_s : u" "_s) + QString::number(index);
        entry.category = u"category-"_s + QString::number(index % 20);
        entry.tags = { colour.toLower(), thing.toLower(), u"folder"_s, u"icon"_s };
        entry.collection = u"Collection "_s + QString::number(index % 5);
        entry.file = u"Posters/"_s + entry.id + u".png"_s;
        entry.topic = u"Topic "_s + QString::number(index % 50);
        catalog.icons.append(entry);
    }
    return catalog;
}

void matching(benchmark::State &state, bool accented, const QString &query)
{
    const FolderIconCatalog catalog = largeCatalog(accented);
    qsizetype kept = 0;
    for (auto _ : state) {
        const QList<FolderIconEntry> result = catalog.matching(query);
        kept = result.size();
        benchmark::DoNotOptimize(result.constData());
    }
    state.counters["kept"] = double(kept);
}

void BM_MatchTwoWords(benchmark::State &state)
{
    matching(state, false, u"blue tree"_s);
}
BENCHMARK(BM_MatchTwoWords)->Unit(benchmark::kMillisecond);

void BM_MatchTwoWordsAccented(benchmark::State &state)
{
    matching(state, true, u"blue tree"_s);
}
BENCHMARK(BM_MatchTwoWordsAccented)->Unit(benchmark::kMillisecond);

void BM_MatchEmptyQueryPeer(benchmark::State &state)
{
    matching(state, false, QString());
}
BENCHMARK(BM_MatchEmptyQueryPeer)->Unit(benchmark::kMillisecond);

// A photograph-like picture: a gradient with noise, which JPEG cannot shrink to nothing.
QByteArray photograph(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(random.bounded(24));
            line[x] = qRgb((x * 255 / width + noise) & 0xff, (y * 255 / height + noise) & 0xff,
                           (128 + noise) & 0xff);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

const QByteArray &largePhotograph()
{
    static const QByteArray bytes = photograph(4000, 3000);
    return bytes;
}

void BM_ShapeLargePhotograph(benchmark::State &state)
{
    const QByteArray &bytes = largePhotograph();
    for (auto _ : state) {
        benchmark::DoNotOptimize(AppIconService::shape(bytes, 512));
    }
    state.counters["jpegMB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_ShapeLargePhotograph)->Unit(benchmark::kMillisecond);

void BM_FullDecodePeer(benchmark::State &state)
{
    const QByteArray &bytes = largePhotograph();
    for (auto _ : state) {
        benchmark::DoNotOptimize(QImage::fromData(bytes, "JPEG"));
    }
}
BENCHMARK(BM_FullDecodePeer)->Unit(benchmark::kMillisecond);

void BM_RemoveBackground(benchmark::State &state)
{
    QImage picture(1000, 800, QImage::Format_RGB32);
    picture.fill(QColor(0xd8, 0xdd, 0xe6));
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0xc0, 0x20, 0x20));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(500, 400), 220, 220);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    for (auto _ : state) {
        benchmark::DoNotOptimize(AppIconService::removingBackground(bytes));
    }
}
BENCHMARK(BM_RemoveBackground)->Unit(benchmark::kMillisecond);

} // namespace
