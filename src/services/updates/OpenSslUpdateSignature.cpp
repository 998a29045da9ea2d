/*
 * Checks an Ed25519 signature over a whole message with libcrypto. Each call builds and frees its
 * own key and context, so calls share no state.
 */
#include "services/updates/OpenSslUpdateSignature.h"

#include <memory>
#include <openssl/evp.h>

namespace {

constexpr qsizetype edSignatureLength = 64;
constexpr qsizetype edKeyLength = 32;

} // namespace

bool OpenSslUpdateSignature::verify(QByteArrayView message, const QByteArray &signature,
                                    const QByteArray &publicKey) const
{
    // The calls below are given these fixed lengths, not the arrays' own sizes, so a shorter array
    // would be read past its end.
    if (signature.size() != edSignatureLength || publicKey.size() != edKeyLength) {
        return false;
    }
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()), edKeyLength),
        &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    // A match gives 1, a mismatch 0, and other errors may be negative, which a plain truth test
    // would accept.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            edSignatureLength, reinterpret_cast<const unsigned char *>(message.data()),
                            size_t(message.size()))
        == 1;
}
