#ifndef TAVROGROUP_ATTRIBUTETYPE_H
#define TAVROGROUP_ATTRIBUTETYPE_H

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// One kind of attribute that the engineer gives the devices (district,
// owner, kind of building), as the types file "./attributes/types.ini"
// defines it. Its values live in the reference-code registry under `code`.
struct AttributeType {
    bool fromFile = false;
    qint16 code = 0;
    QString name;       // column header, dialog label
    QString namePlural; // tree branch
    QString section;    // section name in the three attribute files
};

typedef QList<AttributeType> AttributeTypeList;

// The types read from the types file, ordered by section name. Everything
// shown or stored per type follows this list. GUI thread only.
AttributeTypeList &attributeTypes();

// "./attributes/<name>" opened as an INI file in Windows-1251.
std::unique_ptr<QSettings> openAttributeFile(const QString &name);

// The files of the attribute folder.
extern const char kAttributeTypesFile[];  // "types.ini"
extern const char kAttributeCodesFile[];  // "codes.ini"
extern const char kAttributeValuesFile[]; // "devattributes.ini"

// A section name as the engineer wrote it: the settings class reads the
// bytes of section names and keys as Latin-1 whatever the file's codec, so a
// Cyrillic name comes back byte for byte and is decoded here for messages.
// Lookups use the name as read.
QString sectionText(const QString &section);

// A value of an INI key as text: a value holding commas comes back from the
// settings class as a list and is joined again.
QString iniText(const QVariant &v);

#endif
