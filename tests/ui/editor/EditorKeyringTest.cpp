#include "platform/secrets/SecretServiceCredentialStore.h"
#include "support/TestStore.h"
#include "ui/editor/WidgetEditor.h"

#include <QLineEdit>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// The editor's credential field against a real Secret Service: the private, unlocked
// gnome-keyring of with-keyring.sh, looked into with secret-tool as a user would.
class EditorKeyringTest : public QObject
{
    Q_OBJECT

    SecretServiceCredentialStore m_keyring;
    std::unique_ptr<TestStore> m_test;
    AppStore *m_store = nullptr;

    // What secret-tool finds under the account: empty when it finds nothing.
    QString search(const QString &account) const
    {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(
            u"secret-tool"_s,
            { u"search"_s, u"service"_s, m_test->environment.credentialService, u"account"_s, account });
        if (!tool.waitForFinished(20000)) {
            return u"secret-tool did not finish"_s;
        }
        return QString::fromUtf8(tool.readAll());
    }

    // Opens an editor on the widget as stored, lets `edit` type, and saves once the keyring has
    // the credential.
    void saveEdited(const std::function<void(QLineEdit &)> &edit)
    {
        WidgetEditor editor(*m_store, m_store->widgets().constLast());
        auto *credential = editor.findChild<QLineEdit *>(u"credential"_s);
        QVERIFY(credential);
        QCOMPARE(credential->text(), QString());
        edit(*credential);
        editor.save();
        // The keyring is written off the main thread; the editor says so until it is done.
        QTRY_VERIFY_WITH_TIMEOUT(!editor.isSaving(), 20000);
        QCOMPARE(editor.error(), QString());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariable("HALVORN_PRIVATE_KEYRING") != "1"_L1) {
            QSKIP("Needs the private keyring of with-keyring.sh");
        }
        m_test = std::make_unique<TestStore>();
        m_test->environment.credentials = &m_keyring;
        m_test->environment.credentialService
            = u"com.brackenfold.Halvorn.tests."_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_store = &m_test->create();
        m_store->add(u"claudePlanUsage"_s);
    }

    void aTypedCredentialIsKeptUnderTheWidgetAndHost()
    {
        const QString account = m_store->widgets().constLast().id.toString(QUuid::WithoutBraces).toUpper()
            + u":api.anthropic.com"_s;
        saveEdited([](QLineEdit &field) { QTest::keyClicks(&field, u"sk-ant-oat01"_s); });
        QString found = search(account);
        QVERIFY2(found.contains(u"attribute.account = "_s + account), qPrintable(found));
        QVERIFY2(found.contains(u"secret = sk-ant-oat01"_s), qPrintable(found));

        // Saved untouched, the item stays as it is.
        saveEdited([](QLineEdit &) {});
        found = search(account);
        QVERIFY2(found.contains(u"secret = sk-ant-oat01"_s), qPrintable(found));

        // Typed and cleared again, it is deleted.
        saveEdited([](QLineEdit &field) {
            QTest::keyClicks(&field, u"x"_s);
            QTest::keyClick(&field, Qt::Key_Backspace);
        });
        QCOMPARE(search(account), QString());
    }
};

QTEST_MAIN(EditorKeyringTest)
#include "EditorKeyringTest.moc"
