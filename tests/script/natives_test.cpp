// The natives over fake bus operations: argument checks, buffer bookkeeping, progress and the guards.
#include <QVector>
#include <vector>

#include "script_fixture.h"
#include "slots.h"

namespace {
// Drives the script natives against fake bus operations instead of a device. SetUp points the bus
// slots at the fakes and registers the natives in the VM; attempt() then runs one call as script
// text and hands back the error it raised. The fakes record addresses, lengths and data in
// file-level variables, which the tests compare with the job's buffer, position and progress.
// Those variables and the slots outlive a test, so SetUp has to set them again before each one.
struct BusCall {
  int address;
  int length;
};
std::vector<BusCall> g_calls;
int g_answer = -1;  // what the fake bus returns; -1: the length asked
unsigned char g_fill = 0;

// Fills the full length asked even when g_answer reports another count, so a reported 1024 for a
// 512-byte read still writes only 512 bytes. The pattern restarts with g_fill on every call and
// wraps at 256: with g_fill 10, byte 4095 is 4105 mod 256 = 9.
int fake_read(int address, unsigned char* destination, int length) {
  g_calls.push_back({address, length});
  for (int i = 0; i < length; ++i) destination[i] = static_cast<unsigned char>(g_fill + i);
  return g_answer < 0 ? length : g_answer;
}
std::vector<unsigned char> g_written;
// Copies the bytes during the call, so a test can look at them after the native has returned.
int fake_write(int address, unsigned char* source, int length) {
  g_calls.push_back({address, length});
  g_written.assign(source, source + length);
  return g_answer < 0 ? length : g_answer;
}
std::vector<std::pair<int, int>> g_pairs;
// A pair counts as 512 bytes in the answer, so two pairs report 1024; g_answer = 0 plays a bus
// that took nothing.
int fake_pairs(int* addresses, int* values, int count) {
  for (int i = 0; i < count; ++i) g_pairs.push_back({addresses[i], values[i]});
  return g_answer < 0 ? count * 512 : g_answer;
}
int fake_byte_pairs(int* addresses, unsigned char* values, int count) {
  for (int i = 0; i < count; ++i) g_pairs.push_back({addresses[i], values[i]});
  return count * 512;
}

class NativeTest : public ScriptTest {
 protected:
  // The base class goes first because it opens the VM the natives are registered in.
  void SetUp() override {
    ScriptTest::SetUp();
    g_calls.clear();
    g_written.clear();
    g_pairs.clear();
    g_answer = -1;
    g_fill = 0;
    // The guard bytes lie directly behind the part the job knows of, and 0xEE also marks buffer
    // bytes that no read has touched.
    storage.assign(kSize + kGuard, 0xEE);
    job.buffer = storage.data();
    job.data_size = kSize;
    // Half of data_size, so the maximum in a progress report shows which of the two sizes a native
    // used: reads report kSize, block writes kSize / 2.
    job.ram_size = kSize / 2;
    job.position = 0;
    QObject::connect(&job, &FamicomThread::set_progress, [this](int ile, int max) { progress.append({ile, max}); });
    p_cpu_read = fake_read;
    p_cpu_buffer_write = fake_write;
    p_cpu_write = fake_pairs;
    p_gb_cpu_read = fake_read;
    p_gb_ram_write = fake_write;
    p_sfc_sram_write = fake_write;
    p_sfc_write = fake_byte_pairs;
    // Left empty on purpose for the test of a slot that has no operation.
    p_gba_cpu_read = nullptr;
    for (auto [name, fn] : natives) qr_function_register_global(v, name, fn);
  }
  void TearDown() override {
    for (int i = 0; i < kGuard; ++i) ASSERT_EQ(storage[kSize + i], 0xEE) << "written beyond the job buffer";
    // storage belongs to this class and is destroyed before job, a member of the base, so the job
    // must not keep the pointer.
    job.buffer = nullptr;
    ScriptTest::TearDown();
  }
  // Runs one call in a try block; the raised error text, or "" when none was raised (the last line).
  QString attempt(const std::string& call) {
    // On success the script's last act is print(""), which makes the last log line empty; on
    // failure the catch prints the error there instead. Lines logged earlier in the same call,
    // such as a printed result or a device message, stay in front and are read with logs.value(0).
    logs.clear();
    EXPECT_EQ(go("try { " + call + "; print(\"\"); } catch (e) { print(e); }"), SQ_OK);
    return logs.value(logs.size() - 1);
  }

  static constexpr int kSize = 0x2000000;
  static constexpr int kGuard = 64;
  std::vector<unsigned char> storage;
  QVector<QPair<int, int>> progress;
  const std::pair<const char*, SQFUNCTION> natives[10] = {
      {"cpu_read", real_n64_cpu_read},   {"cpu_write", real_n64_cpu_buffer_write},
      {"word_write", real_n64_cpu_write}, {"gb_read", real_gb_cpu_read},
      {"gb_ram_write", real_gb_ram_write}, {"sfc_ram_write", real_sfc_ram_write},
      {"sfc_write", real_sfc_cpu_write},  {"gba_read", real_gba_cpu_read},
      {"cpu_peek", real_n64_cpu_peek},   {"cpu_compare", real_n64_cpu_compare},
  };
};

// The script asks for 16 MiB and gets no error: one bus read of 12 MiB is made, and the position
// and progress move by the capped length, so a script must not assume that all it asked for has
// arrived.
TEST_F(NativeTest, ReadIsCappedAt12MiB) {
  EXPECT_EQ(attempt("cpu_read(job, 0x10000000, 0x1000000)"), "");
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].address, 0x10000000);
  EXPECT_EQ(g_calls[0].length, 0xC00000);
  EXPECT_EQ(job.position, 0xC00000);
  EXPECT_EQ(progress, (QVector<QPair<int, int>>{{0xC00000, kSize}}));
}

// The place in the buffer comes from the job's position, not from the bus address: the second read
// lands at 4096 because the first one ended there.
TEST_F(NativeTest, ReadsFillTheBufferContiguously) {
  g_fill = 10;
  EXPECT_EQ(attempt("cpu_read(job, 0x10000000, 4096)"), "");
  g_fill = 200;
  EXPECT_EQ(attempt("cpu_read(job, 0x10001000, 4096)"), "");
  EXPECT_EQ(storage[0], 10);
  EXPECT_EQ(storage[4095], (unsigned char)(10 + 4095));
  EXPECT_EQ(storage[4096], 200);
  EXPECT_EQ(job.position, 8192);
}

TEST_F(NativeTest, BlockWriteSendsTheBufferAndAdvancesByTheLength) {
  storage[0] = 0x5A;
  storage[32767] = 0xA5;
  g_answer = 7;  // whatever the command write reports, the position moves by the length
  EXPECT_EQ(attempt("cpu_write(job, 0x08000000, 32768)"), "");
  ASSERT_EQ(g_written.size(), 32768u);
  EXPECT_EQ(g_written.front(), 0x5A);
  EXPECT_EQ(g_written.back(), 0xA5);
  EXPECT_EQ(g_calls[0].address, 0x08000000);
  EXPECT_EQ(job.position, 32768);
  EXPECT_EQ(progress, (QVector<QPair<int, int>>{{32768, kSize / 2}}));
}

// Each address and length is cut to what the system takes. For instance 0x12345 goes out as 0x2345
// and length 0x10010 as 0x10, while the Game Boy RAM write turns 0x1234 into 0xB234.
TEST_F(NativeTest, OtherSystemsMaskTheirAddressesAndLengths) {
  struct Case {
    const char* call;
    int address, length;
  } cases[] = {
      {"gb_read(job, 0x12345, 0x10010)", 0x2345, 0x10},
      {"gb_ram_write(job, 0x1234, 0x20)", 0xB234, 0x20},
      {"sfc_ram_write(job, 0x12345678, 0x30)", 0x345678, 0x30},
  };
  for (const Case& c : cases) {
    g_calls.clear();
    EXPECT_EQ(attempt(c.call), "") << c.call;
    ASSERT_EQ(g_calls.size(), 1u) << c.call;
    EXPECT_EQ(g_calls[0].address, c.address) << c.call;
    EXPECT_EQ(g_calls[0].length, c.length) << c.call;
  }
}

// An eleventh pair and an address without a value are dropped without an error. The byte variant
// keeps the low eight bits of a value, so 0x1FF arrives as 0xFF. Pair writes take nothing from the
// job buffer, hence the unchanged position and progress.
TEST_F(NativeTest, PairWritesTakeAtMostTenWholePairs) {
  EXPECT_EQ(attempt("word_write(job, 1,1, 2,2, 3,3, 4,4, 5,5, 6,6, 7,7, 8,8, 9,9, 10,10, 11,11)"), "");
  ASSERT_EQ(g_pairs.size(), 10u);
  EXPECT_EQ(g_pairs.back(), std::make_pair(10, 10));
  g_pairs.clear();
  EXPECT_EQ(attempt("word_write(job, 1, 0x1234, 2, 0x5678, 3)"), "");
  EXPECT_EQ(g_pairs, (std::vector<std::pair<int, int>>{{1, 0x1234}, {2, 0x5678}}));
  g_pairs.clear();
  EXPECT_EQ(attempt("sfc_write(job, 0x8000, 0x1FF)"), "");
  EXPECT_EQ(g_pairs, (std::vector<std::pair<int, int>>{{0x8000, 0xFF}}));
  EXPECT_EQ(job.position, 0);
  EXPECT_TRUE(progress.isEmpty());

  g_answer = 0;
  EXPECT_NE(attempt("word_write(job, 1, 1)"), "");
}

// A float is refused even when it is whole, as 512.0 is, and the job handle has to be a user
// pointer. The empty call lists show that the checks come before the bus is used.
TEST_F(NativeTest, ArgumentErrorsComeBeforeAnyTransfer) {
  struct Case {
    const char* call;
    const char* error;
  } cases[] = {
      {"cpu_read(job, 0)", "argument number error"},
      {"cpu_read(job, \"a\", 512)", "argument type error"},
      {"cpu_read(job, 0, 512.0)", "argument type error"},
      {"cpu_read(1, 2, 3)", "1st argument must be d (userpointer)"},
      {"cpu_write(\"job\", 0x08000000, 512)", "1st argument must be d (userpointer)"},
      {"word_write(job, 1)", "argument number error"},
      {"word_write(job, 1, null)", "argument type error"},
  };
  for (const Case& c : cases) EXPECT_EQ(attempt(c.call), c.error) << c.call;
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(g_pairs.empty());
  EXPECT_EQ(job.position, 0);
}

TEST_F(NativeTest, TransfersLeavingTheBufferAreRefused) {
  // Exactly 512 bytes are left, so 513 is the smallest length that must fail and 512 the largest
  // that must pass. 0x100000000 - 1 would turn into -1 if it were cut to 32 bits before the check.
  job.position = kSize - 512;
  for (const char* call : {"cpu_read(job, 0, 1024)", "cpu_read(job, 0, -1)", "cpu_write(job, 0x08000000, 513)",
                           "cpu_write(job, 0x08000000, 0x100000000 - 1)"}) {
    EXPECT_EQ(attempt(call), "transfer outside the job buffer") << call;
  }
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(job.position, kSize - 512);
  EXPECT_EQ(attempt("cpu_read(job, 0, 512)"), "");
  EXPECT_EQ(job.position, kSize);
}

// A read that delivers other than the bytes asked would leave a gap in the image or shift it.
TEST_F(NativeTest, AReadDeliveringOtherThanAskedIsAnErrorWithTheCounts) {
  // Nothing, too little and too much are all refused. The position stays at 0 after each failure,
  // so the next round starts from the same state.
  for (int answer : {0, 100, 1024}) {
    SCOPED_TRACE(answer);
    g_answer = answer;
    EXPECT_EQ(attempt("cpu_read(job, 0x10000000, 512)"), "device read error");
    EXPECT_EQ(logs.value(0), QString("Device read: %1 of 512 bytes delivered.").arg(answer));
    EXPECT_EQ(job.position, 0);
    EXPECT_TRUE(progress.isEmpty());
  }
  // A write fails on an answer of 0 only as far as tested here; the block write test above accepts
  // 7 for 32768 bytes.
  g_answer = 0;
  EXPECT_EQ(attempt("cpu_write(job, 0x08000000, 512)"), "device write error");
  EXPECT_EQ(logs.value(0), "Device write: 0 of 512 bytes taken.");
  EXPECT_EQ(job.position, 0);
}

// A peek gives the start of one whole device read as an integer and leaves the job buffer alone.
TEST_F(NativeTest, PeekReturnsTheFirstBytesOfOneDeviceRead) {
  g_fill = 0xF8;
  // The first byte becomes the most significant one. The comparison is done in the script because
  // eight bytes starting with 0xF8 fill the sign bit of a 64-bit integer.
  EXPECT_EQ(attempt("print(cpu_peek(job, 0x08000000, 8) == 0xF8F9FAFBFCFDFEFF)"), "");
  EXPECT_EQ(logs.value(0), "true");
  EXPECT_EQ(attempt("print(cpu_peek(job, 0x08000000, 1))"), "");
  EXPECT_EQ(logs.value(0), "248");
  // Both peeks read 1024 bytes, whatever count was asked, so a bus answer of 512 is an error
  // further down even for a peek of 4.
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].address, 0x08000000);
  EXPECT_EQ(g_calls[0].length, 1024);
  EXPECT_EQ(job.position, 0);
  EXPECT_EQ(storage[0], 0xEE);
  EXPECT_TRUE(progress.isEmpty());

  struct Case {
    const char* call;
    const char* error;
  } cases[] = {
      {"cpu_peek(job, 0x08000000, 9)", "peek count must be 1 to 8"},
      {"cpu_peek(job, 0x08000000, 0)", "peek count must be 1 to 8"},
      {"cpu_peek(job, 0x08000000)", "argument number error"},
      {"cpu_peek(job, 0x08000000, 4.0)", "argument type error"},
      {"cpu_peek(1, 0x08000000, 4)", "1st argument must be d (userpointer)"},
  };
  for (const Case& c : cases) EXPECT_EQ(attempt(c.call), c.error) << c.call;
  g_answer = 512;
  EXPECT_EQ(attempt("cpu_peek(job, 0x08000000, 4)"), "device read error");
  EXPECT_EQ(logs.value(0), "Device read: 512 of 1024 bytes delivered.");
}

// A compare reads again bytes already read, into memory of its own: the buffer, the position and
// the progress stay; the answer is the buffer offset of the first byte that differs, or -1.
TEST_F(NativeTest, CompareReadsAgainWithoutTouchingTheBuffer) {
  g_fill = 10;  // the fake bus answers g_fill + i at the i-th byte of each read
  EXPECT_EQ(attempt("cpu_read(job, 0x08000000, 4096)"), "");
  storage[300] = 0;  // no longer what the bus answers there
  progress.clear();
  // Makes the bus answer what the first read stored from offset 128 on, since the fake restarts
  // its pattern at each read.
  g_fill = 10 + 128;
  EXPECT_EQ(attempt("print(cpu_compare(job, 0x08000080, 128, 128))"), "");
  EXPECT_EQ(logs.value(0), "-1");
  g_fill = uint8_t(10 + 256);
  EXPECT_EQ(attempt("print(cpu_compare(job, 0x08000100, 128, 256))"), "");
  // The difference is byte 44 of this read, but the answer counts from the start of the buffer:
  // 256 + 44 = 300.
  EXPECT_EQ(logs.value(0), "300");
  EXPECT_EQ(g_calls.back().address, 0x08000100);
  EXPECT_EQ(g_calls.back().length, 128);
  // A compare of no bytes is allowed right at the end of the bytes read and finds no difference.
  EXPECT_EQ(attempt("print(cpu_compare(job, 0x08000000, 0, 4096))"), "");
  EXPECT_EQ(logs.value(0), "-1");
  EXPECT_EQ(job.position, 4096);
  EXPECT_EQ(storage[300], 0);
  EXPECT_EQ(storage[4096], 0xEE);
  EXPECT_TRUE(progress.isEmpty());

  // The limit is the job's position, not the buffer size: 4000 + 128 = 4128 lies beyond the 4096
  // bytes read. The largest offset would overflow if the length were simply added to it.
  struct Refusal {
    const char* call;
    const char* error;
  } refusals[] = {
      {"cpu_compare(job, 0x08000000, 128, 4000)", "compare outside the bytes read"},  // not read yet
      {"cpu_compare(job, 0x08000000, -1, 0)", "compare outside the bytes read"},
      {"cpu_compare(job, 0x08000000, 128, -128)", "compare outside the bytes read"},
      {"cpu_compare(job, 0x08000000, 128, 0x7FFFFFFFFFFFFFFF)", "compare outside the bytes read"},
      {"cpu_compare(job, 0x08000000, 128)", "argument number error"},
      {"cpu_compare(1, 0x08000000, 128, 0)", "1st argument must be d (userpointer)"},
  };
  const size_t calls = g_calls.size();
  for (const Refusal& r : refusals) EXPECT_EQ(attempt(r.call), r.error) << r.call;
  EXPECT_EQ(g_calls.size(), calls) << "a refused compare reads nothing";
  g_answer = 100;
  EXPECT_EQ(attempt("cpu_compare(job, 0x08000000, 128, 0)"), "device read error");
  EXPECT_EQ(logs.value(0), "Device read: 100 of 128 bytes delivered.");
}

TEST_F(NativeTest, AnEmptySlotIsAnErrorNotACall) {
  EXPECT_EQ(attempt("gba_read(job, 0, 512)"), "bus operation not available");
  EXPECT_EQ(job.position, 0);
}
}  // namespace
