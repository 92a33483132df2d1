#ifndef TAVROCOMMON_UNLOCKWORD_H
#define TAVROCOMMON_UNLOCKWORD_H

#include <QtGlobal>

// The Modbus write-unlock word: the device password that a controller needs
// in its unlock register before it accepts writes. It is the Global setting
// "Modbus/UnlockWord" (decimal, or hexadecimal with "0x"), with the factory
// value as default. The Modbus write path, the device identification and the
// dictionary row of the unlock register all take it from here.
//
// The setting is read on the first call and kept: call modbusUnlockWord()
// once in the GUI thread at start-up, after the settings file is named, so
// that query threads never touch the settings store. The value is never
// written to a log.
quint16 modbusUnlockWord();

// The factory value, used when the setting is absent or unusable.
quint16 defaultModbusUnlockWord();

// Forgets the kept value: the next call reads the setting again (after it
// was changed, and in tests).
void reloadModbusUnlockWord();

#endif
