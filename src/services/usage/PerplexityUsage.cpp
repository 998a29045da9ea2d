#include "services/usage/PerplexityUsage.h"

#include "model/DomainError.h"

namespace {

[[noreturn]] RemoteValue notSignedIn()
{
    throw DomainError(QStringLiteral("Open Sign In and finish connecting to Perplexity."));
}

} // namespace

PerplexityUsage::PerplexityUsage(QObject *parent)
    : QObject(parent)
    , m_message(QStringLiteral("Sign in to Perplexity, then return to your widget and refresh."))
{
}

QCoro::Task<RemoteValue> PerplexityUsage::read()
{
    co_return notSignedIn();
}
