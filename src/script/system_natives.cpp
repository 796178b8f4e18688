// Natives that call a cartridge system's function directly instead of a bus operation slot.
#include "gb_bus.h"
#include "gba_bus.h"
#include "script.h"

namespace {
constexpr SQInteger kThisArg = 1;
constexpr SQInteger kFlagArg = 3;
}  // namespace

SQInteger real_gb_flash_cfg(HSQUIRRELVM v) {
  if (sq_gettop(v) < kFlagArg) return sq_throwerror(v, "argument number error");
  SQInteger flag = 0;
  if (!qr_long_get(v, kFlagArg, &flag)) return sq_throwerror(v, "argument type error");
  SQUserPointer handle = nullptr;
  if (SQ_FAILED(qr_userpointer_get(v, &handle))) return SQ_ERROR;
  f_gb_flash_cfg(int(flag & 1));
  return 0;
}

SQInteger real_gba_ram_erase(HSQUIRRELVM v) {
  if (sq_gettop(v) < kThisArg) return sq_throwerror(v, "argument number error");
  f_gba_sram_erase();
  return 0;
}
