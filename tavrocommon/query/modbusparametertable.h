#ifndef TAVROCOMMON_MODBUSPARAMETERTABLE_H
#define TAVROCOMMON_MODBUSPARAMETERTABLE_H

// The Modbus parameter dictionary: the register map of the Tavro controllers
// and the Mirel drives. Its rows are registered in the address registry
// during static initialisation; callers look variables up by key
// (MbAddressEntry::get, AddressMap::address) and never read the table.
// Every row serves any model (model -1).
class ModbusParameterTable {
public:
    static int rowCount();
};

#endif
