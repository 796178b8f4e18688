// The ROM size of a cartridge nothing identifies, found on the bus: past its end a cartridge
// answers with the open-bus pattern or mirrors its start.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

constexpr int32_t kN64ProbeStep = 1 << 20;    // ROM sizes are whole MiB
constexpr int32_t kN64ProbeLimit = 64 << 20;  // the largest N64 cartridge
constexpr size_t kN64ProbeBlock = 1024;       // the device's smallest read

// Reads length bytes of the ROM from offset (counted from the ROM's first byte); false on failure.
using N64RomReader = std::function<bool(uint32_t offset, uint8_t* out, size_t length)>;

// The first size step at which the cartridge ends, else kN64ProbeLimit; 0 when no cartridge answers
// at the ROM's start or a read fails.
int32_t n64_probe_rom_size(const N64RomReader& read);

// Reads through the N64 bus operation slots: set the address, then read.
bool n64_bus_read_rom(uint32_t offset, uint8_t* out, size_t length);
