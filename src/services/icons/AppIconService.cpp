/*
 * Turns picture bytes into PNG bytes, either cut to the icon outline or reduced to the picture's
 * subject. Both ways start at decode(), which bounds the size, and end at encodePng(). Between
 * them, shape() draws the picture through a mask, while removingBackground() hands it to the
 * subject module and turns each outcome into a picture or a DomainError.
 */
#include "services/icons/AppIconService.h"

#include "model/common/DomainError.h"
#include "platform/pictures/SubjectModule.h"
#include "services/icons/CoveredSquare.h"
#include "services/icons/IconSquircle.h"
#include "services/icons/PictureDecoder.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <limits>

QImage AppIconService::decode(const QByteArray &bytes, int fitting)
{
    // Compared with half the maximum first, since doubling a larger value would overflow an int. A
    // fitting of 512 gives a bound of 1024.
    const int bound
        = fitting > std::numeric_limits<int>::max() / 2 ? std::numeric_limits<int>::max() : 2 * fitting;
    return PictureDecoder::decode(bytes, bound);
}

QByteArray AppIconService::shape(const QByteArray &bytes, qint64 side)
{
    // Decoding comes first so that a bad picture is reported as such whatever the side.
    return shape(decode(bytes, static_cast<int>(std::clamp<qint64>(side, 1, largestSide))), side);
}

QByteArray AppIconService::shape(const QImage &picture, qint64 side)
{
    const QString unshaped = QStringLiteral("That image couldn't be shaped into an icon.");
    // The side is tested here unclamped: a side of 0 is decoded as if it were 1 and then refused.
    if (picture.isNull() || side < 1 || side > largestSide) {
        throw DomainError(unshaped);
    }
    const int s = static_cast<int>(side);
    QImage mask(s, s, QImage::Format_ARGB32_Premultiplied);
    // QImage comes out null when its memory can't be allocated, and nothing can be painted on it.
    if (mask.isNull()) {
        throw DomainError(unshaped);
    }
    mask.fill(Qt::transparent);
    {
        // The inner block ends the painter before the mask is read; an image shouldn't be used
        // while a painter is still active on it.
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline = IconSquircle::path(QRectF(0, 0, s, s));
        // With the default odd-even rule, parts of the outline that overlap could cancel out and
        // leave holes in the mask.
        outline.setFillRule(Qt::WindingFill);
        maskPainter.fillPath(outline, Qt::black);
    }
    const QImage canvas = CoveredSquare::draw(picture, mask);
    if (canvas.isNull()) {
        throw DomainError(unshaped);
    }
    return encodePng(canvas);
}

namespace {

QByteArray subjectOf(const QImage &picture, const SubjectModule *module)
{
    const QString unworkable = QStringLiteral("The subject of that picture couldn't be worked out.");
    const QString inseparable = QStringLiteral("The subject couldn't be separated from the background.");
    // A missing module is reported in the same words as one that failed.
    if (!module) {
        throw DomainError(unworkable);
    }
    const SubjectModule::Result result = module->cutOut(picture);
    switch (result.outcome) {
    case SubjectModule::Outcome::found:
        break;
    case SubjectModule::Outcome::failed:
        throw DomainError(unworkable);
    case SubjectModule::Outcome::nothing:
        throw DomainError(QStringLiteral(
            "No subject was found in that picture. Background removal needs something in front of a "
            "background — a photograph of one thing works best."));
    case SubjectModule::Outcome::inseparable:
        throw DomainError(inseparable);
    }
    // A subject reported as found but without a picture counts as inseparable, so encodePng()
    // doesn't answer with its own message about saving.
    if (result.subject.isNull()) {
        throw DomainError(inseparable);
    }
    return AppIconService::encodePng(result.subject);
}

} // namespace

QByteArray AppIconService::removingBackground(const QByteArray &bytes)
{
    // Decoding first: a picture that cannot be read never loads the module.
    const QImage picture = decode(bytes, 512);
    return subjectOf(picture, SubjectModule::load());
}

QByteArray AppIconService::removingBackground(const QByteArray &bytes, const SubjectModule *module)
{
    return subjectOf(decode(bytes, 512), module);
}

QByteArray AppIconService::encodePng(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // The writer is reached only with a real image; either failure gives the same sentence.
    if (image.isNull() || !writer.write(image)) {
        throw DomainError(QStringLiteral("That icon couldn't be saved."));
    }
    return png;
}
