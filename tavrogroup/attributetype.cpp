/*
 * Holds the shared list of attribute types and the helpers every reader of the attribute folder
 * uses: opening a file there as INI, and turning values and section names back into readable text.
 */
#include "tavrogroup/attributetype.h"

#include <QSettings>
#include <QStringList>
#include <QTextCodec>
#include <QVariant>

const char kAttributeTypesFile[] = "types.ini";
const char kAttributeCodesFile[] = "codes.ini";
const char kAttributeValuesFile[] = "devattributes.ini";

AttributeTypeList &attributeTypes()
{
    static AttributeTypeList list;
    return list;
}

std::unique_ptr<QSettings> openAttributeFile(const QString &name)
{
    // The path is relative, so the files are looked up under the current working directory.
    std::unique_ptr<QSettings> s(new QSettings(QStringLiteral("./attributes/") + name, QSettings::IniFormat));
    s->setIniCodec("Windows-1251");
    return s;
}

QString iniText(const QVariant &v)
{
    if (v.type() == QVariant::StringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

QString sectionText(const QString &section)
{
    // A character above 0xFF cannot have come from Latin-1, so such a name is already decoded and
    // comes back unchanged.
    for (const QChar c : section)
        if (c.unicode() > 0xFF)
            return section;
    QTextCodec *codec = QTextCodec::codecForName("Windows-1251");
    return codec ? codec->toUnicode(section.toLatin1()) : section;
}
