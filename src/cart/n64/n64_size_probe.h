// The ROM size of a cartridge nothing identifies, found on the bus: past its end a cartridge
// answers with the open-bus pattern or mirrors its start. A mirroring cartridge is built of
// power-of-two chips: a 12 MiB one shows its 8 MiB, its 4 MiB, the 4 MiB again, then repeats its
// start from 16 MiB; its size is found inside that power of two, chip by chip.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

constexpr int32_t kN64ProbeStep = 1 << 20;    // ROM sizes are whole MiB
constexpr int32_t kN64ProbeLimit = 64 << 20;  // the largest N64 cartridge
constexpr size_t kN64ProbeBlock = 1024;       // the device's smallest read

// Reads length bytes of the ROM from offset (counted from the ROM's first byte); false on failure.
using N64RomReader = std::function<bool(uint32_t offset, uint8_t* out, size_t length)>;

struct N64SizeProbe {
  int32_t size = 0;       // whole steps; 0 when no cartridge answers at the ROM's start or a read fails
  bool at_limit = false;  // no end showed up to kN64ProbeLimit: the size is the limit
};

// The size of the cartridge: the first step at which it ends (open bus, or its start again), and
// for a cartridge that repeats its start at a power of two, where its chips end below that.
N64SizeProbe n64_probe_rom_size(const N64RomReader& read);

// Reads through the N64 bus operation slots: set the address, then read.
bool n64_bus_read_rom(uint32_t offset, uint8_t* out, size_t length);
