#pragma once

#include "services/updates/UpdateEligibility.h"
#include "services/updates/Updater.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <openssl/evp.h>

// What the update tests serve: a signing key made for the run, .tar.xz archives of any entries
// and launchers that record each start. Header-only; a test that includes it links libarchive and
// libcrypto.
namespace UpdateFixtures {

// An Ed25519 key pair made for the test run.
struct SigningKey
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key { nullptr, &EVP_PKEY_free };

    SigningKey()
    {
        EVP_PKEY *made = nullptr;
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
        EVP_PKEY_keygen_init(context.get());
        EVP_PKEY_keygen(context.get(), &made);
        key.reset(made);
    }

    QByteArray publicKey() const
    {
        QByteArray bytes(32, 0);
        size_t length = 32;
        EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char *>(bytes.data()), &length);
        return bytes;
    }

    QByteArray sign(const QByteArray &message) const
    {
        QByteArray signature(64, 0);
        size_t length = 64;
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get());
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()));
        return signature;
    }
};


struct Entry
{
    QByteArray name;
    QByteArray content;
    // A link's target, when the entry is one.
    QByteArray link;
    int mode = 0644;
};

// A .tar.xz of the given entries, written with libarchive so that any name can be given; a large
// one may be compressed at a lower level than xz's usual 6, to be made faster.
inline QByteArray tarXz(const QList<Entry> &entries, int level = 6)
{
    QByteArray out;
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), &archive_write_free);
    archive_write_add_filter_xz(writer.get());
    archive_write_set_filter_option(writer.get(), "xz", "compression-level", QByteArray::number(level).constData());
    archive_write_set_format_pax_restricted(writer.get());
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("a.tar.xz")));
    archive_write_open_filename(writer.get(), path.constData());
    for (const Entry &item : entries) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), &archive_entry_free);
        archive_entry_set_pathname(entry.get(), item.name.constData());
        if (!item.link.isEmpty()) {
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_symlink(entry.get(), item.link.constData());
            archive_entry_set_perm(entry.get(), 0777);
        } else if (item.name.endsWith('/')) {
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
        } else {
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_perm(entry.get(), item.mode);
            archive_entry_set_size(entry.get(), item.content.size());
        }
        archive_write_header(writer.get(), entry.get());
        if (item.content.size() > 0) {
            archive_write_data(writer.get(), item.content.constData(), size_t(item.content.size()));
        }
    }
    archive_write_close(writer.get());
    writer.reset();
    QFile file(folder.filePath(QStringLiteral("a.tar.xz")));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A launcher that records each start in the file beside its installation.
inline QByteArray launcher(const QByteArray &label, const QString &record)
{
    return "#!/bin/sh\necho " + label + " >> '" + QFile::encodeName(record) + "'\n";
}


// What the program answers the updater: the test feed and key, and the choice by build alone.
struct Delegate : UpdaterDelegate
{
    QUrl feed;
    QByteArray key;
    qint64 build = 4;
    int handOvers = 0;

    std::optional<QUrl> feedAddress() const override { return feed; }
    QByteArray publicKey() const override { return key; }
    qint64 currentBuild() const override { return build; }
    std::optional<qsizetype> bestItem(const QList<UpdateItem> &items) const override
    {
        QList<UpdateEligibility::Candidate> candidates;
        for (const UpdateItem &item : items) {
            candidates.append({ UpdateEligibility::buildNumber(item.version), true, item.channel });
        }
        return UpdateEligibility::best(candidates, build);
    }
    void willInstall() override { ++handOvers; }
};

} // namespace UpdateFixtures
