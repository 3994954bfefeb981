#include "FormNames.h"
#include "ProgramWindows.h"
#include "SharedDialogs.h"
#include "TestMain.h"
#include "WindowRegistry.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// Windows open one another by form class name through the registry, so a name nobody registers
// would only show as a command that does nothing. Here the registry is built as the program builds
// it, and every name the sources open by is checked against it.
class TestFormRegistry : public QObject {
    Q_OBJECT

    static QString sourceText(const QString& relativePath)
    {
        QFile f(QStringLiteral(KELVRAY_SOURCE_DIR "/") + relativePath);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The names a namespace of FormNames.h declares: identifier -> value.
    static QList<QPair<QString, QString>> declaredNames(const QString& space)
    {
        const QString text = sourceText(QStringLiteral("core/ui/FormNames.h"));
        const qsizetype begin = text.indexOf(QStringLiteral("namespace ") + space + QStringLiteral(" {"));
        const qsizetype end = text.indexOf(QStringLiteral("} // namespace ") + space, begin);
        QList<QPair<QString, QString>> names;
        if (begin < 0 || end < 0)
            return names;
        static const QRegularExpression declaration(
            QStringLiteral(R"re(inline const QString (\w+) = QStringLiteral\("(\w+)"\);)re"));
        for (const auto& m : declaration.globalMatch(text.mid(begin, end - begin)))
            names.append({m.captured(1), m.captured(2)});
        return names;
    }

    // Every source file of the program (the tests register stand-ins of their own and are left out).
    static QStringList programSources()
    {
        QStringList files;
        for (const char* folder : {"core", "admin", "records", "messaging", "infolib", "transfer", "app"}) {
            QDirIterator it(QStringLiteral(KELVRAY_SOURCE_DIR "/") + QLatin1String(folder),
                            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
        }
        return files;
    }

private slots:
    void initTestCase()
    {
        RegisterProgramWindows();
        QVERIFY(declaredNames(QStringLiteral("FormName")).size() > 0);
        QVERIFY(declaredNames(QStringLiteral("CommandName")).size() > 0);
    }

    // Each FormName::X is "TfrmX", and the program registers it.
    void everyDeclaredFormIsRegistered()
    {
        QStringList misnamed;
        QStringList missing;
        for (const auto& [name, formClass] : declaredNames(QStringLiteral("FormName"))) {
            if (formClass != QStringLiteral("Tfrm") + name)
                misnamed << name + QStringLiteral(" = ") + formClass;
            if (!WindowRegistry::isRegistered(formClass))
                missing << formClass;
        }
        QVERIFY2(misnamed.isEmpty(), qPrintable(misnamed.join(QStringLiteral(", "))));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
        // The shared dialogs made at start-up are registered too: the start-up passes an
        // unregistered name by without a word.
        for (const QString& formClass : SharedDialogs::StartupOrder())
            QVERIFY2(WindowRegistry::isRegistered(formClass), qPrintable(formClass));
    }

    void everyDeclaredCommandIsRegistered()
    {
        QStringList missing;
        for (const auto& [name, command] : declaredNames(QStringLiteral("CommandName")))
            if (!WindowRegistry::isCommandRegistered(command))
                missing << command;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    // Nothing is registered under a name FormNames.h does not declare.
    void everyRegisteredFormIsDeclared()
    {
        QSet<QString> declared;
        for (const auto& [name, formClass] : declaredNames(QStringLiteral("FormName")))
            declared << formClass;
        QStringList undeclared;
        for (const QString& formClass : WindowRegistry::registeredForms())
            if (!declared.contains(formClass))
                undeclared << formClass;
        QVERIFY2(undeclared.isEmpty(), qPrintable(undeclared.join(QStringLiteral(", "))));
    }

    // Every form the sources open, by FormName::X or by its class name in quotes (the navigation
    // bar's table), is registered.
    void everyFormOpenedIsRegistered()
    {
        QSet<QString> declared;
        for (const auto& [name, formClass] : declaredNames(QStringLiteral("FormName")))
            declared << name;
        static const QRegularExpression byConstant(QStringLiteral(R"(\bFormName::(\w+))"));
        static const QRegularExpression byText(QStringLiteral(R"re("(Tfrm\w+)")re"));
        QStringList unknown;
        int uses = 0;
        for (const QString& file : programSources()) {
            if (file.endsWith(QLatin1String("/FormNames.h")))
                continue;
            QFile f(file);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
            const QString text = QString::fromUtf8(f.readAll());
            const QString where = file.mid(qsizetype(sizeof(KELVRAY_SOURCE_DIR)));
            for (const auto& m : byConstant.globalMatch(text)) {
                ++uses;
                const QString formClass = QStringLiteral("Tfrm") + m.captured(1);
                if (!declared.contains(m.captured(1)) || !WindowRegistry::isRegistered(formClass))
                    unknown << where + QStringLiteral(": FormName::") + m.captured(1);
            }
            for (const auto& m : byText.globalMatch(text)) {
                ++uses;
                if (!WindowRegistry::isRegistered(m.captured(1)))
                    unknown << where + QStringLiteral(": ") + m.captured(1);
            }
        }
        QVERIFY(uses > 0);
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QStringLiteral(", "))));
    }
};

KELVRAY_TEST_MAIN(TestFormRegistry)
#include "tst_FormRegistry.moc"
