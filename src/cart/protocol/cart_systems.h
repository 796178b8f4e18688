// The cartridge systems beside the N64 (which the device serves from power-up), one row each: the
// name (z64sim's --system), the command group, the host's init function and the function that
// makes the simulator's unit.
// Host and simulator expand the rows with the columns they use; a new system is one row here.
#pragma once
#include "fc_protocol.h"
#include "gb_protocol.h"
#include "gba_protocol.h"
#include "sfc_protocol.h"

#define Z64_CART_SYSTEMS(ROW)                                 \
  ROW("gb", gb_protocol::kGroup, f_gb_init, make_gb_unit)     \
  ROW("gba", gba_protocol::kGroup, f_gba_init, make_gba_unit) \
  ROW("sfc", sfc_protocol::kGroup, f_sfc_init, make_sfc_unit) \
  ROW("fc", fc_protocol::kGroup, f_fc_init, make_fc_unit)
