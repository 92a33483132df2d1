#ifndef TAVROCOMMON_ORVEXPARAMETERTABLE_H
#define TAVROCOMMON_ORVEXPARAMETERTABLE_H

// The Orvex parameter dictionary: the memory map of the Tavro controllers.
// Its rows are registered in the address registry during static
// initialisation; some rows serve model 10 only and take precedence over the
// any-model row of the same id for that model. Callers look variables up by
// key (OvxAddressEntry::get, AddressMap::address).
class OrvexParameterTable {
public:
    static int rowCount();
};

#endif
