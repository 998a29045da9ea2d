#include "services/icons/ScaledPngReader.h"

#include <QColorSpace>
#include <QPointF>
#include <algorithm>
#include <cstring>
#include <png.h>
#include <vector>

namespace {

struct Source
{
    const unsigned char *data;
    std::size_t size;
    std::size_t offset;
};

void readBytes(png_structp png, png_bytep out, png_size_t length)
{
    auto *source = static_cast<Source *>(png_get_io_ptr(png));
    if (length > source->size - source->offset) {
        png_error(png, "truncated");
    }
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

// libpng's errors end the read quietly (the caller says the picture could not be decoded), and
// its warnings about a damaged ancillary chunk are nothing a user could act on.
[[noreturn]] void failed(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void warned(png_structp, png_const_charp) { }

// The pixel sums of each block of the picture that becomes one pixel of the target: a source
// pixel (x, y) falls in target pixel (x × width / source width, y × height / source height).
// Holds one target row at a time for a picture read from top to bottom, every row for an
// interlaced one, whose passes each cover the whole picture.
class Blocks
{
public:
    Blocks(QSize source, QImage &target, bool everyRow)
        : m_source(source)
        , m_target(target)
        , m_columnStarts(starts(source.width(), target.width()))
        , m_rowStarts(starts(source.height(), target.height()))
        , m_sums(std::size_t(everyRow ? target.height() : 1) * std::size_t(target.width()) * 4, 0)
        , m_everyRow(everyRow)
    {
    }

    // Row y of a picture read from top to bottom, 8-bit RGBA.
    void addRow(int y, const unsigned char *rgba)
    {
        const int row = rowOf(y);
        quint64 *sums = m_sums.data();
        int column = 0;
        int nextStart = m_columnStarts[1];
        for (int x = 0; x < m_source.width(); ++x, rgba += 4) {
            if (x == nextStart) {
                ++column;
                nextStart = m_columnStarts[std::size_t(column) + 1];
            }
            add(sums + std::size_t(column) * 4, rgba);
        }
        if (y + 1 == m_rowStarts[std::size_t(row) + 1]) {
            write(row, m_sums.data());
            std::fill(m_sums.begin(), m_sums.end(), 0);
        }
    }

    // `count` pixels of row y, 8-bit RGBA, the first at column `first` and then every `step`.
    void addPixels(int y, const unsigned char *rgba, int count, int first, int step)
    {
        quint64 *sums = m_sums.data() + std::size_t(rowOf(y)) * std::size_t(m_target.width()) * 4;
        for (int i = 0; i < count; ++i, rgba += 4) {
            const quint64 x = quint64(first) + quint64(i) * quint64(step);
            add(sums + x * quint64(m_target.width()) / quint64(m_source.width()) * 4, rgba);
        }
    }

    // Writes the rows held for the whole picture.
    void finish()
    {
        if (m_everyRow) {
            for (int row = 0; row < m_target.height(); ++row) {
                write(row, m_sums.data() + std::size_t(row) * std::size_t(m_target.width()) * 4);
            }
        }
    }

private:
    // Where each target pixel's block starts along a side of `source` pixels, and the end.
    static std::vector<int> starts(int source, int target)
    {
        std::vector<int> result(std::size_t(target) + 1);
        for (int i = 0; i <= target; ++i) {
            result[std::size_t(i)]
                = int((quint64(i) * quint64(source) + quint64(target) - 1) / quint64(target));
        }
        return result;
    }

    int rowOf(int y) const
    {
        return int(quint64(y) * quint64(m_target.height()) / quint64(m_source.height()));
    }

    // Colours are summed weighted by their alpha, so a transparent pixel adds no colour.
    static void add(quint64 *sums, const unsigned char *rgba)
    {
        const quint64 alpha = rgba[3];
        sums[0] += rgba[0] * alpha;
        sums[1] += rgba[1] * alpha;
        sums[2] += rgba[2] * alpha;
        sums[3] += alpha;
    }

    // The means of one target row, premultiplied and rounded.
    void write(int row, const quint64 *sums)
    {
        auto *out = reinterpret_cast<QRgb *>(m_target.scanLine(row));
        const quint64 rows = quint64(m_rowStarts[std::size_t(row) + 1] - m_rowStarts[std::size_t(row)]);
        for (int column = 0; column < m_target.width(); ++column, sums += 4) {
            const quint64 count = rows
                * quint64(m_columnStarts[std::size_t(column) + 1] - m_columnStarts[std::size_t(column)]);
            const quint64 colourCount = count * 255;
            const auto mean = [&](quint64 sum) { return int((sum + colourCount / 2) / colourCount); };
            out[column]
                = qRgba(mean(sums[0]), mean(sums[1]), mean(sums[2]), int((sums[3] + count / 2) / count));
        }
    }

    QSize m_source;
    QImage &m_target;
    std::vector<int> m_columnStarts;
    std::vector<int> m_rowStarts;
    std::vector<quint64> m_sums;
    bool m_everyRow;
};

// Reads the header, tells whether the picture has transparency and asks libpng for 8-bit RGBA
// rows. Holds nothing that needs destroying: an error jumps back here.
bool readHeader(png_structp png, png_infop info, bool &transparent)
{
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_info(png, info);
    transparent = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0
        || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Palettes, grey levels under eight bits and a transparent colour become RGB(A) of 8 bits.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    return true;
}

// Reads every row into the blocks; an interlaced picture pass by pass, each pass's rows holding
// every so many pixels of some rows of the picture. Holds nothing that needs destroying.
bool readRows(png_structp png, Blocks &blocks, png_bytep row, int width, int height, bool interlaced)
{
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    if (!interlaced) {
        for (int y = 0; y < height; ++y) {
            png_read_row(png, row, nullptr);
            blocks.addRow(y, row);
        }
        return true;
    }
    for (int pass = 0; pass < 7; ++pass) {
        const int columns = int(PNG_PASS_COLS(png_uint_32(width), pass));
        const int rows = int(PNG_PASS_ROWS(png_uint_32(height), pass));
        // libpng skips a pass that holds no pixel.
        if (columns == 0 || rows == 0) {
            continue;
        }
        for (int i = 0; i < rows; ++i) {
            png_read_row(png, row, nullptr);
            blocks.addPixels(int(PNG_ROW_FROM_PASS_ROW(png_uint_32(i), pass)), row, columns,
                             int(PNG_PASS_START_COL(pass)), 1 << PNG_PASS_COL_SHIFT(pass));
        }
    }
    blocks.finish();
    return true;
}

// The colour space the file names, as Qt's reader takes it: an ICC profile first, then the
// sRGB mark, then a gamma with the primaries given or sRGB's.
QColorSpace colourSpace(png_structp png, png_infop info)
{
    if (png_get_valid(png, info, PNG_INFO_iCCP)) {
        png_charp name = nullptr;
        int compression = 0;
        png_bytep profile = nullptr;
        png_uint_32 length = 0;
        if (png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile) {
            const QColorSpace space = QColorSpace::fromIccProfile(
                QByteArray(reinterpret_cast<const char *>(profile), qsizetype(length)));
            if (space.isValid()) {
                return space;
            }
        }
    }
    if (png_get_valid(png, info, PNG_INFO_sRGB)) {
        return QColorSpace::SRgb;
    }
    double gamma = 0;
    if (png_get_valid(png, info, PNG_INFO_gAMA) && png_get_gAMA(png, info, &gamma) && gamma > 0) {
        double white[2], red[2], green[2], blue[2];
        if (png_get_valid(png, info, PNG_INFO_cHRM)
            && png_get_cHRM(png, info, &white[0], &white[1], &red[0], &red[1], &green[0], &green[1], &blue[0],
                            &blue[1])) {
            const QColorSpace space(QPointF(white[0], white[1]), QPointF(red[0], red[1]),
                                    QPointF(green[0], green[1]), QPointF(blue[0], blue[1]),
                                    QColorSpace::TransferFunction::Gamma, float(1.0 / gamma));
            if (space.isValid()) {
                return space;
            }
        }
        return QColorSpace(QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Gamma,
                           float(1.0 / gamma));
    }
    return {};
}

} // namespace

QImage ScaledPngReader::read(const QByteArray &bytes, QSize size, qint64 pixelLimit)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failed, warned);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return {};
    }
    Source source { reinterpret_cast<const unsigned char *>(bytes.constData()), std::size_t(bytes.size()),
                    0 };
    png_set_read_fn(png, &source, readBytes);

    QImage image;
    bool transparent = false;
    if (readHeader(png, info, transparent)) {
        const QSize stored(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)));
        const bool interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
        const QSize target = size.boundedTo(stored).expandedTo(QSize(1, 1));
        if (!stored.isEmpty() && qint64(stored.width()) * stored.height() <= pixelLimit
            && png_get_rowbytes(png, info) == std::size_t(stored.width()) * 4) {
            image = QImage(target, transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        }
        if (!image.isNull()) {
            std::vector<unsigned char> row(std::size_t(stored.width()) * 4);
            Blocks blocks(stored, image, interlaced);
            if (readRows(png, blocks, row.data(), stored.width(), stored.height(), interlaced)) {
                image.setColorSpace(colourSpace(png, info));
            } else {
                image = QImage();
            }
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}
