// The flash ROM job kind: its natives and its run of the script's entry functions.
#pragma once
#include "script.h"

// Registers "cpu_write", "rom_write" and "rom_flash_cfg".
void register_flash_natives(HSQUIRRELVM v);
// Calls "cpu_erase", waits for the chip to read erased, then calls "cpu_flash"; true when
// "cpu_flash" returned without an error.
bool flash_rom_execute(HSQUIRRELVM v, FamicomThread* job);
