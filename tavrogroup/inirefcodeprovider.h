#ifndef TAVROGROUP_INIREFCODEPROVIDER_H
#define TAVROGROUP_INIREFCODEPROVIDER_H

#include "genTools/emptyrefcodeprovider.h"

// Reference codes of the attribute files: the attribute types of
// "./attributes/types.ini" with their values from "./attributes/codes.ini",
// and the two built-in types, loop kinds (1) and models (2). Values cannot
// be added or renamed from within the program (insertCode and modifyCode
// stay those of the base, which report).
class IniRefCodeProvider : public EmptyRefCodeProvider {
public:
    enum BuiltinType { LoopKinds = 1, Models = 2 };

    // Reads the types file (once per load of the registry) and fills the
    // set with the file types, whose values then list by name.
    bool loadTypes(RefTypeSet &types) override;
    // Fills the table with the values of the file types and the built-in
    // values. A bad code key (not a number from 1 to 32767) is reported with
    // the key and skipped; the rest is loaded all the same. False when some
    // key was bad.
    bool loadCodes(RefCodeTable &table) override;

    // Rebuilds the attribute type list from the types file. A section without
    // a usable type code, or with a code another section has, is reported and
    // left out. Always true.
    static bool readTypes();
    static void addBuiltinTypes(RefCodeTable &table);
};

#endif
