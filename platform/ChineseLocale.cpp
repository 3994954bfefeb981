/*
 * Makes Chinese (China) the default locale and installs Qt's qtbase translation from Qt's
 * translations folder; when none loads, the translator is deleted and Qt's own texts stay.
 */
#include "ChineseLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void InstallChineseLocale(QCoreApplication* app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto* translator = new QTranslator(app);
    if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app->installTranslator(translator);
    else
        delete translator;
}
