// The sizes a job request chooses: the identification's, a value set by hand winning and said,
// and a refusal when neither gives the size the job needs.
#include <gtest/gtest.h>

#include <optional>

#include "job_request.h"
#include "text_print.h"

namespace {
// One row gives the cartridge's side, the hand's side and the expected outcome. Rows are filled by
// position and most fields are plain integers, so two swapped values still compile and only change
// what the row tests.
struct Case {
  const char* name;
  int32_t kind;
  bool identified;
  int32_t table_rom, table_ram_type, table_ram;  // the cartridge's table row
  // Empty means nothing was picked, which differs from a picked 0: in the row with SRAM picked on
  // an EEPROM row, the hand's type 0 replaces the table's 1 while the size stays the table's 2048.
  std::optional<int32_t> hand_rom, hand_ram_type, hand_ram;
  // For any value but kNone the fields after it are fillers that are not compared.
  SizeGap gap;
  QString line;
  // Both memories count whatever the job: a dump cut by hand to 8388608 still expects the table's
  // save size 32768, and an unidentified save of 8192 bytes expects ROM size 0.
  int32_t rom, ram_type, ram;  // what the request carries on kNone
};

TEST(ChooseSizes, TheIdentificationThenTheHandThenARefusal) {
  const Case cases[] = {
      {"identified dump", kJobDumpRom, true, 16777216, 0, 32768, {}, {}, {}, SizeGap::kNone,
       "ROM size: 16777216 bytes (from the cartridge).", 16777216, 0, 32768},
      {"a smaller size by hand", kJobDumpRom, true, 16777216, 0, 32768, 8388608, {}, {}, SizeGap::kNone,
       "ROM size: 8388608 bytes (set by hand; the cartridge's table row says 16777216).", 8388608, 0, 32768},
      {"the table's own size by hand", kJobDumpRom, true, 16777216, 0, 32768, 16777216, {}, {}, SizeGap::kNone,
       "ROM size: 16777216 bytes (set by hand).", 16777216, 0, 32768},
      {"unidentified dump", kJobDumpRom, false, 0, 0, 0, {}, {}, {}, SizeGap::kNotIdentified, "", 0, 0, 0},
      {"unidentified dump, size by hand", kJobDumpRom, false, 0, 0, 0, 4194304, {}, {}, SizeGap::kNone,
       "ROM size: 4194304 bytes (set by hand).", 4194304, 0, 0},
      // A save size picked by hand says nothing of the ROM size a dump needs.
      {"unidentified dump, only a save size by hand", kJobDumpRom, false, 0, 0, 0, {}, {}, 32768,
       SizeGap::kNotIdentified, "", 0, 0, 0},
      {"identified save", kJobReadSave, true, 16777216, 0, 32768, {}, {}, {}, SizeGap::kNone,
       "Save size: 32768 bytes (from the cartridge).", 16777216, 0, 32768},
      {"EEPROM row keeps its type", kJobReadSave, true, 33554432, 1, 2048, {}, {}, {}, SizeGap::kNone,
       "Save size: 2048 bytes (from the cartridge).", 33554432, 1, 2048},
      {"SRAM picked by hand on an EEPROM row", kJobWriteSave, true, 33554432, 1, 2048, {}, 0, {}, SizeGap::kNone,
       "Save size: 2048 bytes (from the cartridge).", 33554432, 0, 2048},
      {"no save memory", kJobReadSave, true, 16777216, 0, 0, {}, {}, {}, SizeGap::kNoSave, "", 0, 0, 0},
      {"no save memory, size by hand", kJobWriteSave, true, 16777216, 0, 0, {}, {}, 32768, SizeGap::kNone,
       "Save size: 32768 bytes (set by hand).", 16777216, 0, 32768},
      {"unidentified save", kJobWriteSave, false, 0, 0, 0, {}, {}, {}, SizeGap::kNotIdentified, "", 0, 0, 0},
      {"unidentified save, size by hand, taken as SRAM", kJobReadSave, false, 0, 0, 0, {}, {}, 8192, SizeGap::kNone,
       "Save size: 8192 bytes (set by hand).", 0, 0, 8192},
      // A FlashRAM has one size: named by hand alone, it brings it (in the window as in z64cli).
      {"unidentified, FlashRAM by hand", kJobReadSave, false, 0, 0, 0, {}, 2, {}, SizeGap::kNone,
       "Save size: 131072 bytes (of a FlashRAM).", 0, 2, 131072},
      {"an SRAM row, FlashRAM by hand", kJobWriteSave, true, 16777216, 0, 32768, {}, 2, {}, SizeGap::kNone,
       "Save size: 131072 bytes (of a FlashRAM; the cartridge's table row says 32768).", 16777216, 2, 131072},
      {"FlashRAM and a size by hand", kJobReadSave, false, 0, 0, 0, {}, 2, 32768, SizeGap::kNone,
       "Save size: 32768 bytes (set by hand).", 0, 2, 32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each row, since choose_sizes puts its choice into the request and one row's
    // sizes must not reach the next.
    JobRequest request;
    request.kind = job_kind(c.kind);
    request.identified = c.identified;
    // The table's sizes go in under cartridge, apart from the chosen ones checked below: with
    // 16777216 here and 8388608 by hand, request.rom_size must come out as 8388608.
    request.cartridge.rom_size = c.table_rom;
    request.cartridge.ram_type = c.table_ram_type;
    request.cartridge.ram_size = c.table_ram;
    HandSizes hand;
    hand.rom_size = c.hand_rom;
    hand.ram_type = c.hand_ram_type;
    hand.ram_size = c.hand_ram;
    // A non-empty start makes a kNone row fail if the call leaves the line unset.
    QString line = "stale";
    EXPECT_EQ(choose_sizes(request, hand, line), c.gap);
    // The row's expected gap decides this, not the returned one, so a wrong refusal still shows
    // which line and sizes came out.
    if (c.gap != SizeGap::kNone) continue;
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(request.rom_size, c.rom);
    EXPECT_EQ(request.ram_type, c.ram_type);
    EXPECT_EQ(request.ram_size, c.ram);
  }
}
}  // namespace
