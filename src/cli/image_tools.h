// z64cli's work on N64 images around the jobs: the verify command, the ROM size probe of
// `--size auto` and the byte order of `--byte-order`.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "n64_byte_order.h"

using LinePrinter = std::function<void(const QString&)>;

// Checks an image file in any byte order against the known good dumps and the user's DATs (and
// dats) and prints the hash and verdict lines, then the verdict; the exit code: 0 when the image is
// a dump a No-Intro DAT lists, else 1.
int verify_image_file(const QByteArray& path, const QList<QByteArray>& dats, const LinePrinter& print);

// "z64", "v64" or "n64".
std::optional<N64ByteOrder> parse_byte_order(const QString& text);


// The ROM size of the cartridge on the bus (the device is open, in N64 mode and claimed by the
// caller: the probe moves the read position); 0, after a line saying so, when no cartridge answers.
int32_t probe_rom_size(const LinePrinter& print);
