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
// - loading customized-folders.json of 1,000 records and saving it again with one folder
//   remembered, as the first icon applied in a session does: goal at most 20 ms. Its peer is the
//   durable write of the same bytes alone.
// - applying a library icon to a folder up to its status line, with a desktop that answers at
//   once, for the record: the main thread is busy for all of it.
// Run: QT_QPA_PLATFORM=offscreen build/benchmarks/icons_benchmark

#include "model/common/AtomicFile.h"
#include "model/icons/FolderIconCatalog.h"
#include "platform/Clock.h"
#include "platform/FilePicker.h"
#include "platform/FolderIconSetter.h"
#include "services/icons/AppIconService.h"
#include "services/icons/CustomizedFolderStore.h"
#include "services/icons/FolderArtwork.h"
#include "services/icons/FolderIconDelivery.h"
#include "services/icons/FolderIconModel.h"
#include "services/icons/FolderIdentities.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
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

// A folder with 999 other records behind it, as a long-used list holds them.
struct CustomizedFolders
{
    QTemporaryDir folder;
    QString projects = folder.filePath(QStringLiteral("Projects"));
    QByteArray bytes;

    CustomizedFolders()
    {
        QDir().mkpath(projects);
        QList<CustomizedFolder> records;
        for (int index = 0; index < 999; ++index) {
            CustomizedFolder record;
            record.id = QUuid::createUuid();
            record.path = QStringLiteral("/home/user/Documents/Folder ") + QString::number(index);
            record.identity
                = { 2049, quint64(1'000'000 + index), QStringLiteral("5f3a1c2e-8d4b-4e6f-9a1b-2c3d4e5f6a7b"),
                    700'000'000.123456789 + index };
            record.iconID = QStringLiteral("sunset");
            record.iconName = QStringLiteral("Sunset");
            record.updated = 780'000'000.5 + index;
            records.append(record);
        }
        CustomizedFolderStore store(folder.path());
        store.load();
        store.remember(projects, QStringLiteral("ocean"), QStringLiteral("Ocean"));
        records.prepend(store.entries().first());
        bytes = CustomizedFolderFile::encode(records);
        AtomicFile::write(store.filePath(), bytes);
    }
};

void BM_CustomizedFoldersLoadSave1000(benchmark::State &state)
{
    CustomizedFolders folders;
    for (auto _ : state) {
        CustomizedFolderStore store(folders.folder.path(), FolderIdentities::defaultVolumeFolder());
        store.load();
        store.remember(folders.projects, QStringLiteral("ocean"), QStringLiteral("Ocean"));
        if (store.entries().size() != 1000) {
            state.SkipWithError("the list lost records");
        }
    }
}
BENCHMARK(BM_CustomizedFoldersLoadSave1000)->Unit(benchmark::kMillisecond);

void BM_CustomizedFoldersDurableWritePeer(benchmark::State &state)
{
    CustomizedFolders folders;
    const QString path = folders.folder.filePath(QString::fromLatin1(CustomizedFolderFile::fileName));
    for (auto _ : state) {
        AtomicFile::write(path, folders.bytes, AtomicFile::Sync::durable);
    }
}
BENCHMARK(BM_CustomizedFoldersDurableWritePeer)->Unit(benchmark::kMillisecond);

// A desktop that sets every icon at once.
class ImmediateSetter : public FolderIconSetter
{
public:
    QCoro::Task<Outcome> set(QString, std::optional<QString>) override { co_return Outcome::done; }
    QCoro::Task<std::optional<QString>> customIcon(QString) override { co_return std::nullopt; }
};

class NoFilePicker : public FilePicker
{
public:
    void pick(const Request &, std::function<void(const QStringList &)>) override { }
};

void BM_ApplyToStatusLine(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString projects = folder.filePath(QStringLiteral("Projects"));
    QDir().mkpath(projects);
    QNetworkAccessManager network;
    FolderIconDelivery delivery(folder.filePath(QStringLiteral("cache")), FolderIconDelivery::defaultOrigin(),
                                Clock::system(), network);
    FolderArtwork artwork(FolderArtwork::shippedLibrary(), delivery);
    ImmediateSetter setter;
    NoFilePicker files;
    FolderIconModel model({ folder.filePath(QStringLiteral("data")), FolderArtwork::shippedLibrary(),
                            FolderIdentities::defaultVolumeFolder(), artwork, setter, files });
    if (!model.catalog()) {
        state.SkipWithError("this build has no folder icon library");
        return;
    }
    const FolderIconEntry sunset = model.entries().first();
    for (auto _ : state) {
        model.choose(QUrl::fromLocalFile(projects));
        model.setSelected(sunset);
        model.apply();
        if (model.failed() || !model.message() || model.target()) {
            state.SkipWithError("the icon was not applied at once");
        }
    }
}
BENCHMARK(BM_ApplyToStatusLine)->Unit(benchmark::kMillisecond);

} // namespace
