#pragma once

#include "services/connection/RemoteValue.h"

#include <QUrl>
#include <QWidget>
#include <optional>

class QVBoxLayout;

// What a connected widget's value carries beyond its headline: the usage windows of an
// allowance with what is left, else its labelled figures, and its list rows, each opening its
// link when it has a safe one (handed to whoever opens pages for it). Read-only; rebuilt
// whenever it is handed a new value.
class ServiceDetailsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowsHeightLimit = 250;
    // Below this many percent left the bar turns to the warning colour.
    static constexpr double warningLeft = 15;

    explicit ServiceDetailsView(QWidget *parent = nullptr);

    void setValue(const RemoteValue &value);
    const RemoteValue &value() const { return m_value; }

    // Percent left of a window, held within 0 to 100 (not-a-number gives 0).
    static double left(double used);
    // "73% left".
    static QString leftText(double used);
    // Whether the window's bar warns: less than 15 left before clamping, or not a number.
    static bool warns(double used);
    // The address a row opens: a web address (https or http) without a user name or password,
    // else none.
    static std::optional<QUrl> link(const ServiceRow &row);

Q_SIGNALS:
    // A row with a safe link was clicked.
    void linkClicked(const QUrl &address);

private:
    void rebuild();

    RemoteValue m_value;
    QVBoxLayout *m_sections;
};
