// Default N64 dump script. Every transfer continues where the previous one stopped in the job's
// buffer, so the script only walks the cartridge addresses in order.

// Bytes per read: a real dumper moves about 1 MB/s, so the progress moves about once a second.
// A smaller transfer goes in at least PIECES pieces, so its progress moves every sixteenth too; a
// piece is never under MIN_PIECE, the least the device moves in one read.
PIECE <- 0x100000;
PIECES <- 16;
MIN_PIECE <- 0x400;
ROM_START <- 0x10000000;
// A read that starts exactly here moves the device to the start of save memory.
SAVE_START <- 0x08000000;

function hex(value, digits) {
  local text = "";
  for (local i = digits - 1; i >= 0; --i) text += "0123456789ABCDEF"[(value >> (4 * i)) & 0xF].tochar();
  return text;
}

// The piece for a transfer of `size` bytes: whole device blocks, so reads continue without
// addressing the device again.
function piece_for(size) {
  local n = size / PIECES;
  n -= n % MIN_PIECE;
  return n < MIN_PIECE ? MIN_PIECE : n > PIECE ? PIECE : n;
}

// Calls transfer(job, address, length) for the pieces of `size` bytes from `start` on. Stops at a
// piece whose transfer gives a value back and gives that back; null when none did.
function in_pieces(job, start, size, transfer) {
  local piece = piece_for(size);
  for (local done = 0; done < size; done += piece) {
    local answer = transfer(job, start + done, size - done < piece ? size - done : piece);
    if (answer != null) return answer;
  }
  return null;
}

function read_range(job, start, size) {
  in_pieces(job, start, size, cpu_read);
}

function cpu_dump(job, rom_size, buffer_size) {
  read_range(job, ROM_START, rom_size);
}

// Reads a piece of the save again and compares it with the bytes read before: the save offset
// of its first byte that differs, or null.
function save_compare_piece(job, address, length) {
  local differs = cpu_compare(job, address, length, address - SAVE_START);
  return differs < 0 ? null : differs;
}

// The save offset of the first byte of the save read again that is not the byte read before, or null.
function save_reads_differ(job, save_size) {
  return in_pieces(job, SAVE_START, save_size, save_compare_piece);
}

// One read: the job reads the save twice through this function and compares the two.
function save_dump(job, save_size, buffer_size) {
  read_range(job, SAVE_START, save_size);
}

function save_write(job, save_size, buffer_size) {
  in_pieces(job, SAVE_START, save_size, cpu_write);
}

// FlashRAM (1 Mbit): a chip at SAVE_START, driven by 32-bit commands written to its command
// register as two 16-bit words. Erased bytes read 0xFF; programming a 128-byte page only clears
// bits, so each 16 KiB sector is erased before its pages are programmed.
FLASH_SIZE <- 0x20000;
FLASH_COMMAND <- SAVE_START + 0x10000;
FLASH_PAGE <- 128;
FLASH_SECTOR <- 0x4000;
FLASH_SECTOR_ERASE <- 0x4B000000;  // | a page of the sector
FLASH_ERASE_START <- 0x78000000;
FLASH_PROGRAM <- 0xA5000000;       // | the page
FLASH_LOAD_BUFFER <- 0xB4000000;
FLASH_STATUS_MODE <- 0xD2000000;
FLASH_ID_MODE <- 0xE1000000;
FLASH_READ_ARRAY <- 0xF0000000;
// The status byte: the low byte of each word read in status mode.
FLASH_BUSY <- 0x01;
FLASH_FAILED <- 0x02;
FLASH_PROGRAMMED <- 0x04;
FLASH_ERASED <- 0x08;
// Status reads before a step that is still busy counts as not finished (a sector erase takes
// well under a second; a read takes a millisecond or more).
FLASH_POLLS <- 5000;
flash_id_logged <- false;
flash_written <- false;  // whether this job's flashram_write has begun

// Up to five commands in one batch.
function flash_commands(job, commands) {
  local args = [this, job];
  foreach (c in commands) args.extend([FLASH_COMMAND, (c >> 16) & 0xFFFF, FLASH_COMMAND + 2, c & 0xFFFF]);
  cpu_write_words.acall(args);
}

// Waits for a step left running (a busy chip answers only its status), then reads the silicon ID
// and logs it once a job; a chip that does not answer with one is refused before anything is
// erased (commands that do not reach it leave it reading its array).
function flash_identify(job) {
  flash_commands(job, [FLASH_STATUS_MODE]);
  flash_wait(job, "The FlashRAM's last step");
  flash_commands(job, [FLASH_ID_MODE]);
  local id = cpu_peek(job, SAVE_START, 8);
  if ((id >> 32) != 0x11118001) throw "FlashRAM did not answer with its silicon ID (read " + hex(id, 16) + ")";
  if (flash_id_logged) return;
  local maker = (id >> 16) & 0xFF;
  local chip = maker == 0xC2 ? "29L1100" : maker == 0x32 ? "MN63F81" : "a chip of another maker";
  print("FlashRAM silicon ID " + hex(id >> 32, 8) + " " + hex(id, 8) + " (" + chip + ")");
  flash_id_logged = true;
}

// Waits for the chip to finish its step; its status byte then.
function flash_wait(job, what) {
  for (local i = 0; i < FLASH_POLLS; ++i) {
    local status = 0;
    try {
      status = cpu_peek(job, SAVE_START, 4) & 0xFF;
    } catch (e) {
      throw what + ": " + e;
    }
    if (!(status & FLASH_BUSY)) return status;
  }
  throw what + " did not finish";
}

// Sends the step's commands (the last one puts the chip into status mode) and requires that it
// finished with its done bit and without the failure bit.
function flash_step(job, commands, done_bit, what) {
  commands.append(FLASH_STATUS_MODE);
  flash_commands(job, commands);
  local status = flash_wait(job, what);
  if ((status & FLASH_FAILED) || !(status & done_bit)) throw what + " failed (status 0x" + hex(status, 2) + ")";
}

// A size other than the chip's would erase sectors it cannot write back whole.
function flash_check_size(save_size) {
  if (save_size != FLASH_SIZE) throw "a FlashRAM save is " + FLASH_SIZE + " bytes, not " + save_size;
}

// Some FlashRAM chips are documented to start a read in read-array mode at twice the address
// asked, and how the dumper splits a long read into bus bursts is not known. Such a chip reads a
// wrong save, the same wrong save every time: a write would keep it as the old save, and its
// read-back would pass. So the save is read twice, split two ways, and the two must agree: page by
// page, each page at its own address (the long part, with its progress), then in whole-block
// pieces from its first byte on. An erased or uniform chip reads the same whatever its addressing,
// and then every byte read is the chip's own: nothing to lose (and a write's read-back of a new,
// varied save shows the difference, so the uniform save goes back).
function flash_compare(job, save_size) {
  local differs = save_reads_differ(job, save_size);
  if (differs == null) return;
  print("FlashRAM reads depend on how they are split: byte 0x" + hex(differs, 5) + " read in pieces of " +
        piece_for(FLASH_SIZE) + " bytes is not the byte read page by page, so this chip's save cannot be read " +
        "reliably." + (flash_written ? "" : " Nothing was written to the chip.") +
        " Dirty contacts make reads differ too: clean them, reseat the cartridge and try again.");
  throw "FlashRAM reads depend on how they are split";
}

function flashram_dump(job, save_size, buffer_size) {
  flash_check_size(save_size);
  flash_identify(job);
  flash_commands(job, [FLASH_READ_ARRAY]);
  for (local at = 0; at < save_size; at += FLASH_PAGE) cpu_read(job, SAVE_START + at, FLASH_PAGE);
  flash_compare(job, save_size);
}

function flashram_write(job, save_size, buffer_size) {
  flash_check_size(save_size);
  flash_identify(job);
  flash_written = true;
  for (local sector = 0; sector < save_size; sector += FLASH_SECTOR) {
    local first = sector / FLASH_PAGE;
    flash_step(job, [FLASH_SECTOR_ERASE | first, FLASH_ERASE_START], FLASH_ERASED,
               "FlashRAM erase of sector " + sector / FLASH_SECTOR);
    for (local page = first; page < first + FLASH_SECTOR / FLASH_PAGE; ++page) {
      flash_commands(job, [FLASH_LOAD_BUFFER]);
      cpu_write(job, SAVE_START, FLASH_PAGE);
      flash_step(job, [FLASH_PROGRAM | page], FLASH_PROGRAMMED, "FlashRAM program of page 0x" + hex(page, 3));
    }
  }
  flash_commands(job, [FLASH_READ_ARRAY]);
}
