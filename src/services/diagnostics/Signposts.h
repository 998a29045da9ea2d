#pragma once

#include <QElapsedTimer>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(halvornPerformance)

// Named intervals for profiling ("heartbeat", "layoutPanels"). They are written to the
// "halvorn.performance" logging category and cost one check while that category is off.
class SignpostInterval
{
public:
    explicit SignpostInterval(const char *name);
    ~SignpostInterval();

    SignpostInterval(const SignpostInterval &) = delete;
    SignpostInterval &operator=(const SignpostInterval &) = delete;

private:
    const char *m_name;
    QElapsedTimer m_timer;
};
