// The flash ROM job kind: its run of the script's entry functions.
#pragma once
#include "script.h"

// Calls "cpu_erase", waits for the chip to read erased, then calls the kind's entry function
// ("cpu_flash"); true when that returned without an error.
bool flash_rom_execute(HSQUIRRELVM v, ScriptJob* job, const ScriptKind& kind);
