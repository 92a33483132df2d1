/*
 * Feeds the reference-code registry from the attribute folder. loadTypes() rereads the types file
 * through readTypes(), which rebuilds the shared attributeTypes() list and reports bad sections,
 * then hands the registry the accepted type codes. loadCodes() reads the value names of those
 * types from the codes file and adds the built-in loop kinds and models. g_typesRead lets
 * loadCodes read the types itself when the registry asks for codes first.
 */
#include "tavrogroup/inirefcodeprovider.h"

#include "tavrogroup/attributetype.h"

#include "tavrocommon/device/programinfo.h"

#include "genTools/errorhandler.h"
#include "genTools/traces.h"
#include "genTools/trefcode.h"

#include <QDir>
#include <QSet>
#include <QSettings>

namespace {

// The largest qint16, the width of both type and value codes.
const int kMaxCode = 32767;

// Whether readTypes() has run since the provider was made; the codes of a
// registry load are read against the types of the same load.
bool g_typesRead = false;

void reportError(const QString &text)
{
    GEH_SET_LAST_ERROR(text, QString());
    GEH_SHOW_LAST_ERROR();
}

const QString kCodesError = QStringLiteral("Ошибка при чтении справочника атрибутов: недопустимое значение кода: ");

} // namespace

bool IniRefCodeProvider::readTypes()
{
    AttributeTypeList &list = attributeTypes();
    // The list is rebuilt from scratch, so a section refused below leaves no stale type behind.
    list.clear();
    g_typesRead = true;
    // The files are opened by relative path, so the working directory decides which folder is
    // read.
    debugOut(QStringLiteral("readTypes(), %1").arg(QDir::currentPath()));

    auto settings = openAttributeFile(QLatin1String(kAttributeTypesFile));
    QSet<qint16> taken;
    const QStringList sections = settings->childGroups();
    for (const QString &section : sections) {
        debugOut(QStringLiteral("section=%1").arg(section));
        AttributeType type;
        type.fromFile = true;
        type.section = section;
        bool hasCode = false;
        settings->beginGroup(section);
        const QStringList keys = settings->childKeys();
        for (const QString &key : keys) {
            // Key names are matched case-insensitively: "Code", "CODE" and "code" all set the
            // code.
            const QString k = key.toLower();
            const QVariant v = settings->value(key);
            if (k == QLatin1String("code")) {
                bool ok = false;
                const int code = iniText(v).trimmed().toInt(&ok);
                // Example: "0", "-4", "40000" and "abc" all leave hasCode false and the code at 0.
                hasCode = ok && code > 0 && code <= kMaxCode;
                type.code = hasCode ? qint16(code) : qint16(0);
                debugOut(QStringLiteral("setting ") + k + QStringLiteral(", code=%1").arg(type.code));
            } else if (k == QLatin1String("name")) {
                // Names go through iniText, so a name containing a comma is not cut at the comma.
                type.name = iniText(v);
                debugOut(QStringLiteral("setting ") + k + QStringLiteral(", name=%1").arg(type.name));
            } else if (k == QLatin1String("nameplural")) {
                type.namePlural = iniText(v);
                debugOut(QStringLiteral("setting ") + k + QStringLiteral(", namePlural=%1").arg(type.namePlural));
            } else {
                GEH_PURE_VIRTUAL();
            }
        }
        settings->endGroup();
        // The type code keys the values in the registry and in the tree:
        // a section without one of its own cannot be told apart.
        if (!hasCode) {
            reportError(QStringLiteral("Ошибка при чтении справочника атрибутов: недопустимый код типа в разделе \"%1\"")
                            .arg(sectionText(section)));
            continue;
        }
        // The first section with a given code, in the order childGroups gives, keeps it; a later
        // one is reported and left out. With two sections both set to code=3, only the first is
        // listed.
        if (taken.contains(type.code)) {
            reportError(QStringLiteral("Ошибка при чтении справочника атрибутов: код типа %1 раздела \"%2\" уже "
                                       "задан другим разделом")
                            .arg(type.code)
                            .arg(sectionText(section)));
            continue;
        }
        taken.insert(type.code);
        list.append(type);
        debugOut(QStringLiteral("adding: %1, %2, %3, %4").arg(type.code).arg(type.name, type.namePlural, type.section));
    }
    return true;
}

bool IniRefCodeProvider::loadTypes(RefTypeSet &types)
{
    readTypes();
    // Only the codes of the types readTypes accepted are handed over.
    types.clear();
    for (const AttributeType &t : qAsConst(attributeTypes()))
        types.insert(t.code);
    return true;
}

bool IniRefCodeProvider::loadCodes(RefCodeTable &table)
{
    table.clear();
    // The codes are read against the types of this provider's own load, so the types are read here
    // if loadTypes has not run yet.
    if (!g_typesRead && !readTypes())
        return false;

    bool allGood = true;
    auto settings = openAttributeFile(QLatin1String(kAttributeCodesFile));
    for (const AttributeType &t : qAsConst(attributeTypes())) {
        // Within each type's section, the keys are the value codes and their values are the names.
        settings->beginGroup(t.section);
        const QStringList keys = settings->childKeys();
        for (const QString &key : keys) {
            bool ok = false;
            const int code = key.trimmed().toInt(&ok);
            // 0 is "no value" and negative codes do not survive the packed
            // key type * 65536 + code of the filter tree: both are refused,
            // as is anything beyond 16 bits. The other values still load.
            if (!ok || code <= 0 || code > kMaxCode) {
                reportError(kCodesError + key);
                allGood = false;
                continue;
            }
            // Entries are keyed by the pair of type code and value code.
            table.insert(RefKey(t.code, qint16(code)), RefCodeEntry{iniText(settings->value(key)), qint16(code)});
        }
        settings->endGroup();
    }
    // Added whether or not all the file codes loaded, so the loop kinds and models are always
    // present.
    addBuiltinTypes(table);
    return allGood;
}

void IniRefCodeProvider::addBuiltinTypes(RefCodeTable &table)
{
    // Covers every loop kind from HotWater to Ventilation inclusive, named by circuitName.
    for (int kind = LoopKind::HotWater; kind <= LoopKind::Ventilation; ++kind)
        table.insert(RefKey(LoopKinds, qint16(kind)), RefCodeEntry{circuitName(kind, false), qint16(kind)});
    // The two fixed models are keyed by their model numbers.
    table.insert(RefKey(Models, 110), RefCodeEntry{QStringLiteral("Tavro 110"), 110});
    table.insert(RefKey(Models, 210), RefCodeEntry{QStringLiteral("Tavro 210"), 210});
}
