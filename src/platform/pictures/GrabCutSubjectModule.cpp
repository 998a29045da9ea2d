#include "platform/pictures/GrabCutSubjectModule.h"

#include <algorithm>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// GrabCut's cost grows with the pixels; the mask is worked out at most this wide and high and
// scaled up to the picture, where its scaled edge becomes a soft one.
constexpr int maskSide = 512;
constexpr int iterations = 5;
// A pixel this far from the border's colour (Euclidean, 0 to 441) stands out from it.
constexpr double distinctDistance = 32.0;
// Below this share of the picture standing out, there is nothing in front of the background.
constexpr double leastSubjectShare = 0.001;

// A view of the picture's RGBA rows as OpenCV sees them.
cv::Mat rgbaOf(QImage &picture)
{
    return cv::Mat(picture.height(), picture.width(), CV_8UC4, picture.bits(),
                   size_t(picture.bytesPerLine()));
}

// Whether every pixel of the picture's outermost ring is (nearly) transparent: then the picture
// was cut out already and its own alpha is the subject.
bool hasTransparentBorder(const cv::Mat &rgba)
{
    cv::Mat alpha;
    cv::extractChannel(rgba, alpha, 3);
    const int last = alpha.rows - 1;
    const int right = alpha.cols - 1;
    double most = 0;
    for (const cv::Mat &edge : { alpha.row(0), alpha.row(last), alpha.col(0), alpha.col(right) }) {
        double edgeMost = 0;
        cv::minMaxLoc(edge, nullptr, &edgeMost);
        most = std::max(most, edgeMost);
    }
    return most < 16;
}

// The border band GrabCut is told is background: a fiftieth of the shorter side, at least one
// pixel.
int borderWidth(const cv::Size &size)
{
    return std::max(1, int(std::lround(std::min(size.width, size.height) * 0.02)));
}

cv::Mat borderMask(const cv::Size &size)
{
    const int band = borderWidth(size);
    cv::Mat border(size, CV_8UC1, cv::Scalar(0));
    border.rowRange(0, band).setTo(255);
    border.rowRange(size.height - band, size.height).setTo(255);
    border.colRange(0, band).setTo(255);
    border.colRange(size.width - band, size.width).setTo(255);
    return border;
}

// Whether enough pixels differ from the border's colour for a subject to be there at all; a
// blank or evenly tinted picture has none, and GrabCut would make one up.
bool somethingStandsOut(const cv::Mat &rgb)
{
    const cv::Scalar background = cv::mean(rgb, borderMask(rgb.size()));
    cv::Mat difference;
    cv::absdiff(rgb, background, difference);
    difference.convertTo(difference, CV_32FC3);
    cv::Mat squared;
    cv::multiply(difference, difference, squared);
    cv::Mat distance;
    cv::transform(squared, distance, cv::Matx13f(1, 1, 1));
    const int distinct = cv::countNonZero(distance > distinctDistance * distinctDistance);
    return distinct >= std::max(4.0, leastSubjectShare * double(rgb.total()));
}

// The subject's mask over the picture (255 subject, 0 background, soft where scaled), or an
// empty matrix when nothing stands out.
cv::Mat grabCutMask(const cv::Mat &rgba)
{
    cv::Mat rgb;
    cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2BGR);
    const double scale = std::min(1.0, double(maskSide) / std::max(rgb.cols, rgb.rows));
    if (scale < 1.0) {
        cv::resize(rgb, rgb, cv::Size(), scale, scale, cv::INTER_AREA);
    }
    if (rgb.cols < 3 || rgb.rows < 3 || !somethingStandsOut(rgb)) {
        return {};
    }
    cv::Mat mask(rgb.size(), CV_8UC1, cv::Scalar(cv::GC_PR_FGD));
    mask.setTo(cv::GC_BGD, borderMask(rgb.size()));
    cv::Mat background;
    cv::Mat foreground;
    cv::grabCut(rgb, mask, cv::Rect(), background, foreground, iterations, cv::GC_INIT_WITH_MASK);
    cv::Mat subject = (mask == cv::GC_FGD) | (mask == cv::GC_PR_FGD);
    if (cv::countNonZero(subject) == 0) {
        return {};
    }
    if (scale < 1.0) {
        cv::resize(subject, subject, rgba.size(), 0, 0, cv::INTER_LINEAR);
    }
    return subject;
}

} // namespace

SubjectModule::Result GrabCutSubjectModule::cutOut(const QImage &picture) const
{
    QImage rgbaPicture = picture.convertToFormat(QImage::Format_RGBA8888);
    if (rgbaPicture.isNull() || rgbaPicture.width() < 1 || rgbaPicture.height() < 1) {
        return { Outcome::failed, {} };
    }
    cv::Mat subject;
    try {
        cv::Mat rgba = rgbaOf(rgbaPicture);
        if (hasTransparentBorder(rgba)) {
            cv::extractChannel(rgba, subject, 3);
            if (cv::countNonZero(subject) == 0) {
                return { Outcome::nothing, {} };
            }
        } else {
            subject = grabCutMask(rgba);
            if (subject.empty()) {
                return { Outcome::nothing, {} };
            }
        }
    } catch (const cv::Exception &) {
        return { Outcome::failed, {} };
    } catch (const std::bad_alloc &) {
        return { Outcome::failed, {} };
    }

    try {
        cv::Mat rgba = rgbaOf(rgbaPicture);
        // The subject keeps its own transparency inside the mask.
        cv::Mat alpha;
        cv::extractChannel(rgba, alpha, 3);
        cv::min(alpha, subject, alpha);
        cv::insertChannel(alpha, rgba, 3);
        // The box holds what is at least half covered: a mask scaled up has a soft rim that
        // would otherwise widen it.
        const cv::Rect box = cv::boundingRect(alpha >= 128);
        if (box.empty()) {
            return { Outcome::nothing, {} };
        }
        QImage cut = rgbaPicture.copy(box.x, box.y, box.width, box.height);
        if (cut.isNull()) {
            return { Outcome::inseparable, {} };
        }
        return { Outcome::found, cut };
    } catch (const cv::Exception &) {
        return { Outcome::inseparable, {} };
    } catch (const std::bad_alloc &) {
        return { Outcome::inseparable, {} };
    }
}
