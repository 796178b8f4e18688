// Default N64 dump script. Every transfer continues where the previous one stopped in the job's
// buffer, so the script only walks the cartridge addresses in order.

// Bytes per read: a real dumper moves about 1 MB/s, so the progress moves about once a second.
PIECE <- 0x100000;
ROM_START <- 0x10000000;
// A read that starts exactly here moves the device to the start of save memory.
SAVE_START <- 0x08000000;

function read_range(job, start, size) {
  local done = 0;
  while (done < size) {
    local n = size - done;
    if (n > PIECE) n = PIECE;
    cpu_read(job, start + done, n);
    done += n;
  }
}

function cpu_dump(job, rom_size, buffer_size) {
  read_range(job, ROM_START, rom_size);
}

function save_dump(job, save_size, buffer_size) {
  read_range(job, SAVE_START, save_size);
}

function save_write(job, save_size, buffer_size) {
  cpu_write(job, SAVE_START, save_size);
}
