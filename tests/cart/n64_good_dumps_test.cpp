// The known good N64 dumps: the lookup by MD5, the generated table from No-Intro's DAT and the
// emulator database, the DATs a user adds (both forms, and broken ones) and the database of both.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "n64_dat.h"
#include "n64_good_dumps.h"

namespace {

// "20B854B2..." -> the 16 bytes.
struct Md5 {
  uint8_t bytes[16];
  // Takes two digits at a time, in either case, and needs all 32 of them, since no end of string
  // is looked for. A pair that does not start with a hex digit makes std::stoi throw.
  explicit Md5(const char* hex) {
    for (int i = 0; i < 16; ++i) bytes[i] = uint8_t(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
  }
};

// Size, CRC-32, SHA-1 and key stay zero, and the order is big-endian. Tests that need a key set it
// afterwards. The name is kept as a pointer, so it has to outlive the entry, as a string literal
// does.
N64GoodDump entry(const char* md5_hex, const char* name, N64DumpSource source = N64DumpSource::kNoIntro) {
  N64GoodDump e{{}, {}, 0, 0, {0, 0}, N64ByteOrder::kBigEndian, source, name};
  memcpy(e.md5, Md5(md5_hex).bytes, 16);
  return e;
}

const char* name_of(const N64GoodDump* table, size_t count, const char* hex) {
  const N64GoodDump* found = n64_find_good_dump(table, count, Md5(hex).bytes);
  return found ? found->name : nullptr;
}

TEST(N64GoodDumps, FindsEveryEntryOfASmallTableAndNothingElse) {
  // The rows must be in ascending MD5 order, as the lookup expects. The two in the middle differ
  // only in their last byte, so a comparison of fewer than 16 bytes would mix them up; the outer
  // two test both ends of the search.
  const N64GoodDump table[] = {
      entry("00000000000000000000000000000001", "first"),
      entry("20B854B239203BAF6C961B850A4A51A2", "middle"),
      entry("20B854B239203BAF6C961B850A4A51A3", "next"),
      entry("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "last"),
  };
  const size_t count = std::size(table);
  const struct {
    const char* md5;
    const char* name;  // nullptr: not in the table
  } cases[] = {
      {"00000000000000000000000000000001", "first"},
      {"20B854B239203BAF6C961B850A4A51A2", "middle"},
      {"20B854B239203BAF6C961B850A4A51A3", "next"},
      {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "last"},
      {"00000000000000000000000000000000", nullptr},  // before the first entry
      {"20B854B239203BAF6C961B850A4A51A1", nullptr},  // differs from an entry in the last byte
      {"A0B854B239203BAF6C961B850A4A51A2", nullptr},  // ... in the first byte
      {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFE", nullptr},  // just before the last
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.md5);
    const char* found = name_of(table, count, c.md5);
    if (c.name)
      EXPECT_STREQ(found, c.name);
    else
      EXPECT_EQ(found, nullptr);
  }
  // The same array with a smaller count: the search must stay within the count it is given, and
  // with a count of 0 it finds nothing at all.
  EXPECT_STREQ(name_of(table, 1, "00000000000000000000000000000001"), "first");
  EXPECT_EQ(name_of(table, 1, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"), nullptr);  // outside the count
  EXPECT_EQ(name_of(table, 0, "00000000000000000000000000000001"), nullptr);
}

TEST(N64GoodDumps, GeneratedTableIsSortedAndNamed) {
  // Without this an empty table would pass, since the loop below would have nothing to check.
  ASSERT_GT(n64_good_dump_count, 1000u);
  for (size_t i = 0; i < n64_good_dump_count; ++i) {
    ASSERT_NE(n64_good_dumps[i].name, nullptr);
    EXPECT_NE(n64_good_dumps[i].name[0], '\0');
    if (i > 0) {
      // Strictly ascending: a binary search needs the order, and one MD5 is one image.
      EXPECT_LT(std::memcmp(n64_good_dumps[i - 1].md5, n64_good_dumps[i].md5, 16), 0)
          << n64_good_dumps[i].name;
    }
  }
}

// The table joins two sources, and an image known to No-Intro carries the No-Intro name. The
// emulator database adds images that have another MD5, which is why two European Paper Mario dumps
// stand side by side under different sources.
TEST(N64GoodDumps, GeneratedTableNamesNoIntroDumpsAndKeepsTheEmulatorDatabasesOthers) {
  const struct {
    const char* md5;
    const char* name;  // nullptr: a bad or hacked image, not in the table
    N64DumpSource source;
  } cases[] = {
      {"20B854B239203BAF6C961B850A4A51A2", "Super Mario 64 (USA)", N64DumpSource::kNoIntro},
      {"70C525880240C1E838B8B1BE35666C3B", "GoldenEye 007 (USA)", N64DumpSource::kNoIntro},
      {"5BD1FE107BF8106B2AB6650ABECD54D6", "Legend of Zelda, The - Ocarina of Time (USA)", N64DumpSource::kNoIntro},
      // Missing from the emulator database: its own Paper Mario (E) is another image.
      {"3B5C99F5E7DBA06BF8237E58F6D4196B", "Paper Mario (Europe) (En,Fr,De,Es)", N64DumpSource::kNoIntro},
      {"A9BE6A493A680642D840F859A65816CA", "Paper Mario (E) (M4) [!]", N64DumpSource::kEmulatorDatabase},
      {"933C474FC970A0E7D659F32334DB6475", nullptr, {}},  // Super Mario 64 (U) [b1]
      {"FF5A05FFDE29707C15D89E807ED66B81", nullptr, {}},  // Super Mario 64 (U) (No Cap Hack)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.md5);
    const N64GoodDump* found = n64_find_good_dump(n64_good_dumps, n64_good_dump_count, Md5(c.md5).bytes);
    // A row without a name expects the lookup to fail. Its source is only a filler, and the loop
    // moves on before a null result could be dereferenced.
    if (!c.name) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->name, c.name);
    EXPECT_EQ(found->source, c.source);
  }
}

std::string read_text(const std::string& path) {
  // Binary mode keeps the line ends as they are stored. A file that cannot be opened gives an
  // empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The committed DAT read by the program's own reader: every rom is in the table, with its name,
// size, hashes and byte order.
TEST(N64GoodDumps, EveryRomOfTheCommittedDatIsInTheTable) {
  // Z64_SOURCE has to name the root of the source tree before the tests run, because a null
  // pointer from getenv cannot be turned into a std::string.
  const std::string path = std::string(getenv("Z64_SOURCE")) + "/data/no-intro/No-Intro - Nintendo 64 (2026.08.01).dat";
  N64DatError error;
  std::optional<N64Dat> dat = n64_parse_dat(read_text(path), error);
  ASSERT_TRUE(dat) << error.line << ": " << error.what;
  EXPECT_EQ(dat->version, "2026.08.01");
  // This count, the version above and the 178 swapped images at the end belong to the committed
  // DAT. When that file is replaced, they and the path change together with the generated table.
  EXPECT_EQ(dat->roms.size(), 1435u);
  size_t swapped = 0;
  for (const N64DatRom& rom : dat->roms) {
    SCOPED_TRACE(rom.name);
    // The lookup uses the MD5 alone; size, CRC-32, SHA-1 and byte order are compared afterwards,
    // so an entry generated with one wrong field is caught too.
    const N64GoodDump* e = n64_find_good_dump(n64_good_dumps, n64_good_dump_count, rom.md5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, rom.name);
    EXPECT_EQ(e->size, rom.size);
    EXPECT_EQ(e->crc32, rom.crc32);
    EXPECT_EQ(memcmp(e->sha1, rom.sha1, 20), 0);
    EXPECT_EQ(e->order, rom.order);
    EXPECT_EQ(e->source, N64DumpSource::kNoIntro);
    // The comparison adds 1 or 0, which counts the byte-swapped images.
    swapped += rom.order == N64ByteOrder::kByteSwapped;
  }
  EXPECT_EQ(swapped, 178u);
}

const char kClrmamepro[] =
    "clrmamepro (\n"
    "\tname \"Nintendo - Nintendo 64\"\n"
    "\tversion \"2027.01.01\"\n"
    ")\n"
    "\n"
    "game (\n"
    "\tname \"Synth (USA)\"\n"
    "\trom ( name \"Synth (USA).z64\" size 2097152 crc 0A1B2C3D md5 00112233445566778899AABBCCDDEEFF "
    "sha1 00112233445566778899AABBCCDDEEFF00112233 serial \"NSYE\" )\n"
    "\trom ( name \"Synth (USA).V64\" size 2097152 crc 0A1B2C3E md5 00112233445566778899AABBCCDDEEF0 )\n"
    ")\n"
    "game ( name \"No MD5\" rom ( name \"No MD5.z64\" size 4 crc 00000000 ) )\n";

const char kLogiqx[] =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" \"http://www.logiqx.com/Dats/datafile.dtd\">\n"
    "<datafile>\n"
    "\t<header>\n\t\t<name>Nintendo - Nintendo 64</name>\n\t\t<version>2027.01.01</version>\n\t</header>\n"
    "\t<!-- a comment with <tags> -->\n"
    "\t<game name=\"Tom &amp; Jerry (Europe)\">\n"
    "\t\t<description>Tom &amp; Jerry</description>\n"
    "\t\t<rom name=\"Tom &amp; Jerry (Europe).z64\" size=\"8388608\" crc=\"12345678\" "
    "md5=\"ffeeddccbbaa99887766554433221100\" sha1='ffeeddccbbaa99887766554433221100ffeeddcc'/>\n"
    "\t</game>\n"
    "</datafile>\n";

TEST(N64Dat, BothFormsAreRead) {
  N64DatError error;
  std::optional<N64Dat> dat = n64_parse_dat(kClrmamepro, error);
  ASSERT_TRUE(dat) << error.line << ": " << error.what;
  EXPECT_EQ(dat->version, "2027.01.01");
  ASSERT_EQ(dat->roms.size(), 2u) << "a rom without an MD5 cannot be matched";
  // The name is that of the rom without its file ending. The ending decides the byte order: .z64
  // is big-endian, .V64 is byte-swapped.
  EXPECT_EQ(dat->roms[0].name, "Synth (USA)");
  EXPECT_EQ(dat->roms[0].size, 2097152u);
  EXPECT_EQ(dat->roms[0].crc32, 0x0A1B2C3Du);
  EXPECT_EQ(dat->roms[0].md5[15], 0xFF);
  EXPECT_EQ(dat->roms[0].sha1[19], 0x33);
  EXPECT_EQ(dat->roms[0].order, N64ByteOrder::kBigEndian);
  EXPECT_EQ(dat->roms[1].order, N64ByteOrder::kByteSwapped);

  // The same reader is given the XML form with a UTF-8 byte order mark in front, which must not
  // keep it from recognising the form.
  dat = n64_parse_dat(std::string("\xEF\xBB\xBF") + kLogiqx, error);
  ASSERT_TRUE(dat) << error.line << ": " << error.what;
  EXPECT_EQ(dat->version, "2027.01.01");
  ASSERT_EQ(dat->roms.size(), 1u);
  EXPECT_EQ(dat->roms[0].name, "Tom & Jerry (Europe)");
  EXPECT_EQ(dat->roms[0].crc32, 0x12345678u);
  EXPECT_EQ(dat->roms[0].md5[0], 0xFF);
  EXPECT_EQ(dat->roms[0].sha1[19], 0xCC);
}

TEST(N64Dat, BrokenDatsAreReportedWithTheirLine) {
  // Changes the first occurrence in its own copy of the text. If the searched piece is no longer
  // there, find gives npos and replace throws, so a case cannot quietly test an unbroken DAT.
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  const std::string clr = kClrmamepro, xml = kLogiqx;
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "game ( ";
  const struct {
    const char* name;
    std::string text;
    size_t line;
  } cases[] = {
      {"unclosed block", replaced(clr, "serial \"NSYE\" )", "serial \"NSYE\""), 6},
      {"a ')' too many", clr + ")\n", 12},
      {"unclosed quote", replaced(clr, "\"Synth (USA)\"\n", "\"Synth (USA)\n"), 7},
      {"bad MD5", replaced(clr, "md5 00112233445566778899AABBCCDDEEFF", "md5 0011"), 8},
      {"size not a number", replaced(clr, "size 2097152 crc 0A1B2C3E", "size big crc 0A1B2C3E"), 9},
      {"a key without its value", replaced(clr, "\tversion \"2027.01.01\"\n", "\tversion\n"), 3},
      {"nested too deeply", deep, 1},
      {"no roms", "clrmamepro ( name \"x\" )\n", 1},
      {"binary bytes", std::string("\x89PNG\r\n\x1a\n\0\0", 10), 3},
      {"XML: closing tag of another element", replaced(xml, "\t</game>", "\t</gam>"), 12},
      {"XML: element never closed", replaced(xml, "</datafile>\n", ""), 3},
      {"XML: unquoted attribute", replaced(xml, "size=\"8388608\"", "size=8388608"), 11},
      {"XML: unknown entity", replaced(xml, "Jerry (Europe).z64", "Jerry &eacute;.z64"), 11},
      {"XML: comment not closed", replaced(xml, " -->", ""), 8},
      {"XML: truncated tag", xml.substr(0, xml.find("size=")), 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    N64DatError error;
    EXPECT_FALSE(n64_parse_dat(c.text, error));
    EXPECT_EQ(error.line, c.line) << error.what;
    EXPECT_FALSE(error.what.empty());
  }
}

// Whatever a DAT file holds, reading it ends with a DAT or a fault and its line: every cut of both
// forms, and every byte of them replaced by each character that has a meaning in them.
TEST(N64Dat, EveryCutAndStrayCharacterIsAnAnswerNotACrash) {
  for (const std::string& text : {std::string(kClrmamepro), std::string(kLogiqx)}) {
    // Runs up to and including the full length, so both the empty text and the complete DAT are
    // tried.
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      N64DatError error;
      // Some cuts and replacements still leave a readable DAT, so success is accepted. Only a
      // failure is checked, and its line must count from 1.
      if (!n64_parse_dat(text.substr(0, cut), error)) {
        EXPECT_GE(error.line, 1u) << cut;
      }
    }
    for (size_t at = 0; at < text.size(); ++at) {
      for (char stray : {'(', ')', '"', '<', '>', '/', '&', '\'', '=', '\0', '\n'}) {
        // A new copy for every try, so exactly one byte differs from the good text each time.
        std::string changed = text;
        changed[at] = stray;
        N64DatError error;
        if (!n64_parse_dat(changed, error)) {
          EXPECT_GE(error.line, 1u) << at << " " << stray;
        }
      }
    }
  }
}

TEST(N64DumpDatabase, AddedDatsComeFirstAndNoIntroNamesATitle) {
  N64GoodDump table[] = {entry("00000000000000000000000000000001", "old name (U) [!]", N64DumpSource::kEmulatorDatabase),
                         entry("00000000000000000000000000000002", "Title (USA)")};
  // Both rows get the same key, as two dumps of one title would. Only then does find_key have a
  // choice to make between them.
  table[0].key[0] = table[1].key[0] = 0x1234;
  table[0].key[1] = table[1].key[1] = 0x5678;
  // The database works on this array without copying it: the results below are compared with the
  // addresses of its rows. The table must therefore live as long as the database.
  N64DumpDatabase database(table, std::size(table));
  const uint8_t no_sha1[20] = {};
  const uint32_t key[2] = {0x1234, 0x5678}, other_key[2] = {0x1234, 0};
  // The No-Intro row wins although the emulator database's row comes first in the table.
  EXPECT_EQ(database.find_key(key), &table[1]);
  // Both halves of the key have to match; here only the first does.
  EXPECT_EQ(database.find_key(other_key), nullptr);

  N64DatError error;
  // The added rom has the MD5 of the first table row but a size of 16, which the lookups below use
  // to choose between the two.
  std::optional<N64Dat> dat = n64_parse_dat(
      "game ( rom ( name \"New name (USA).z64\" size 16 crc 00000000 md5 00000000000000000000000000000001 ) )", error);
  ASSERT_TRUE(dat) << error.what;
  database.add(*dat, "new.dat");
  const N64GoodDump* found = database.find(Md5("00000000000000000000000000000001").bytes, no_sha1, 16, N64ByteOrder::kBigEndian);
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->name, "New name (USA)");
  EXPECT_EQ(found->source, N64DumpSource::kUserDat);
  // The DAT's size is part of the entry; the table's entry knows none and stands in.
  EXPECT_EQ(database.find(Md5("00000000000000000000000000000001").bytes, no_sha1, 17, N64ByteOrder::kBigEndian), &table[0]);
}

TEST(N64DumpDatabase, TheUsersDatDirectoryAndExtraFilesAreRead) {
  QTemporaryDir home;
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  // Points the user's data directory at a temporary one, so the test neither reads nor changes the
  // DATs of whoever runs it. The old value is kept for the end, because the environment is shared
  // by the whole process.
  qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
  ASSERT_TRUE(QDir(home.path()).mkpath("z64aradad/dat"));
  // The file is flushed and closed when f goes out of scope, before anything reads it.
  auto put = [&](const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  const QString dir = home.path() + "/z64aradad/dat/";
  // The directory is given without a trailing slash.
  EXPECT_EQ(QString::fromStdString(n64_user_dat_dir()) + "/", dir);
  put(dir + "a.dat", kClrmamepro);
  put(dir + "b.xml", QByteArray(kLogiqx).replace("</game>", "</gam>"));
  put(home.path() + "/extra.xml", kLogiqx);

  // Starts with no built-in table, so whatever is found below comes from the DAT files.
  N64DumpDatabase database(nullptr, 0);
  const std::vector<N64DatProblem> problems =
      n64_add_user_dats(database, {(home.path() + "/extra.xml").toStdString(), (home.path() + "/absent.dat").toStdString()});
  // A bad file is reported and skipped, and the ones after it are still read. The problems of the
  // directory come before those of the extra files.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].path, (dir + "b.xml").toStdString());
  EXPECT_EQ(problems[0].error.line, 12u);
  EXPECT_EQ(problems[1].path, (home.path() + "/absent.dat").toStdString());
  EXPECT_EQ(problems[1].error.line, 0u);
  const uint8_t other_sha1[20] = {0x01};  // find reads 20 bytes of SHA-1
  // MD5, size and byte order all fit the first rom of a.dat, and only the SHA-1 is another one.
  const N64GoodDump* synth = database.find(Md5("00112233445566778899AABBCCDDEEFF").bytes, other_sha1, 2097152,
                                           N64ByteOrder::kBigEndian);
  EXPECT_EQ(synth, nullptr) << "the SHA-1 differs";
  const uint8_t tom_sha1[20] = {0xff, 0xee, 0xdd, 0xcc, 0xbb, 0xaa, 0x99, 0x88, 0x77, 0x66,
                                0x55, 0x44, 0x33, 0x22, 0x11, 0x00, 0xff, 0xee, 0xdd, 0xcc};
  const N64GoodDump* tom = database.find(Md5("FFEEDDCCBBAA99887766554433221100").bytes, tom_sha1, 8388608, N64ByteOrder::kBigEndian);
  ASSERT_NE(tom, nullptr);
  EXPECT_STREQ(tom->name, "Tom & Jerry (Europe)");
  // a.dat's .V64 row stands beside its .z64 of the same name and size: the same image, found in
  // cartridge order already.
  EXPECT_FALSE(database.holds(N64ByteOrder::kByteSwapped, 2097152, 0x0A1B2C3E));
  qputenv("XDG_DATA_HOME", saved);
}

}  // namespace
