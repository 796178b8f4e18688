"""The cartridge table generator's rules on names, serials and dumps, without the databases."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.environ.get("Z64_SOURCE", "."), "data"))
import emit  # noqa: E402
import gen_cart_db as gen  # noqa: E402


class Names(unittest.TestCase):
    def test_titles_abbreviate_regions_and_revisions(self):
        cases = [
            ("007 - GoldenEye (Australia, Europe)", None, "007 - GoldenEye (Euro)"),
            ("The Legend of Zelda - Ocarina of Time (USA, rev 2)", None,
             "The Legend of Zelda - Ocarina of Time (USA, Rev. B)"),
            ("Wave Race 64 (Japan, rev 1)", 0, "Wave Race 64 (Jpn)"),  # the dump's own revision
            ("Star Fox 64 (USA)", 1, "Star Fox 64 (USA, Rev. A)"),
            ("Glover (prototype 19980716)", None, "Glover (Proto 19980716)"),
            ("Tetris (Japan, USA)", None, "Tetris (Jpn, USA)"),
        ]
        for description, rev, title in cases:
            self.assertEqual(gen.short_title(description, rev), title)

    def test_folded_names_join_across_word_order_and_punctuation(self):
        self.assertIn(gen.join_keys("GoldenEye 007")[1], gen.join_keys("007 - GoldenEye"))
        self.assertEqual(gen.join_keys("Legend of Zelda, The - Majora's Mask")[0],
                         gen.join_keys("The Legend of Zelda - Majora's Mask")[0])
        self.assertEqual(gen.join_keys("Pokemon Stadium")[0], gen.join_keys("Pok\u00e9mon Stadium")[0])

    def test_good_names(self):
        told = lambda d: (d.base, d.regions, d.rev, d.kind, d.languages, d.language_count)
        english_german = frozenset({"English", "German"})
        cases = [
            ("GoldenEye 007 (E) [!]", ("GoldenEye 007", {"Europe"}, None, "retail", None, 1)),
            ("Star Fox 64 (U) (V1.1) [!]", ("Star Fox 64", {"USA"}, 1, "retail", None, 1)),
            ("Mini Racers (U) (Prototype)", ("Mini Racers", {"USA"}, None, "prototype", None, 1)),
            ("Turok 2 - Seeds of Evil (E) (M4) [!]",
             ("Turok 2 - Seeds of Evil", {"Europe"}, None, "retail", None, 4)),
            ("International Superstar Soccer 2000 (E) (M2) (Eng-Ger) [!]",
             ("International Superstar Soccer 2000", {"Europe"}, None, "retail", english_german, 2)),
            ("Top Gear Rally (As) [!]", ("Top Gear Rally", {"Asia"}, None, "retail", None, 1)),
            ("South Park - Chef's Luv Shack (U) [!]",  # "Shack" is no hack
             ("South Park - Chef's Luv Shack", {"USA"}, None, "retail", None, 1)),
            ("Micro Machines 64 Turbo (U) [a1][!]",  # a verified alternative dump
             ("Micro Machines 64 Turbo", {"USA"}, None, "retail", None, 1)),
        ]
        for good, want in cases:
            self.assertEqual(told(gen.classify_good(good)), want, good)
        self.assertFalse(gen.classify_good("StarCraft 64 (Beta)").placed)
        for left_out in ["GoldenEye 007 (E) [b1]", "Mario Kart 64 (U) [T+Ita0.01_Cattivik66]",
                         "Super Mario 64 (U) (No Cap Hack)", "77a by Count0 (POM '98) (PD)",
                         "GoldenEye 007 (U) (G5 Multi (for backups) Hack)",
                         "Doctor V64 BIOS V1.01", "Custom Robo (Ch) (iQue) [!]"]:
            self.assertIsInstance(gen.classify_good(left_out), str, left_out)

    def test_dumps_join_the_mame_entry_of_their_languages(self):
        mame = [dict(name=n, description=d, alt_title="") for n, d in [
            ("t2", "Turok 2 - Seeds of Evil (Europe, English)"),
            ("t2a", "Turok 2 - Seeds of Evil (Europe, English / French / Spanish / Italian)"),
            ("sg", "Shadowgate 64 - Trials of the Four Towers (Europe)"),
            ("sg1", "Shadowgate 64 - Trials of the Four Towers (Europe, Italian / Spanish)"),
            ("sg2", "Shadowgate 64 - Trials of the Four Towers (Europe, French / German / Dutch)"),
            ("sc", "StarCraft 64 (Germany, prototype)"),
            ("scu", "StarCraft 64 (USA, prototype)"),
        ]]
        index = gen.index_mame(mame)
        cases = [
            ("Turok 2 - Seeds of Evil (E) [!]", "t2"),
            ("Turok 2 - Seeds of Evil (E) (M4) [!]", "t2a"),
            ("Shadowgate 64 - Trials Of The Four Towers (E) [!]", "sg"),
            ("Shadowgate 64 - Trials Of The Four Towers (E) (M2) (Ita-Spa) [!]", "sg1"),
            ("Shadowgate 64 - Trials Of The Four Towers (E) (M3) (Fre-Ger-Dut) [!]", "sg2"),
            ("StarCraft 64 (G) (Prototype)", "sc"),
        ]
        for good, name in cases:
            self.assertEqual(gen.find_mame(good, gen.classify_good(good), index)["name"], name,
                             good)
        # An unplaced prototype is not the one a placed dump already joined.
        beta = gen.classify_good("StarCraft 64 (Beta)")
        self.assertEqual(gen.find_mame("StarCraft 64 (Beta)", beta, index, {"sc"})["name"], "scu")


    def test_good_dumps_are_verified_or_unmarked(self):
        for good in ["Super Mario 64 (U) [!]", "Micro Machines 64 Turbo (U) [a1][!]",
                     "Mini Racers (U) (Prototype)", "Chef's Luv Shack (U)"]:
            self.assertTrue(gen.is_good_dump(good), good)
        for bad in ["Super Mario 64 (U) [b1]", "Super Mario 64 (U) [T+Ita0.01_Cattivik66]",
                    "Super Mario 64 (U) (No Cap Hack)", "Z64 BIOS V1.08 (Ravemax Hack V1.00b)",
                    "GoldenEye 007 (U) (G5 Multi (for backups) Hack)"]:
            self.assertFalse(gen.is_good_dump(bad), bad)

    def test_good_dumps_are_sorted_by_md5(self):
        sections = {"FF" * 16: {"GoodName": "B (U) [!]"}, "00" * 16: {"GoodName": "A (U)"},
                    "11" * 16: {"GoodName": "A (U) [b1]"}}
        self.assertEqual(gen.good_dumps(sections),
                         [(bytes(16), "A (U)"), (b"\xff" * 16, "B (U) [!]")])


class KnownGoodDumps(unittest.TestCase):
    """The known good dump table: No-Intro's roms, then the ini's good dumps No-Intro lacks."""

    def test_dat_roms_and_the_ini_are_merged(self):
        import tempfile
        dat = (
            'clrmamepro (\n\tname "Nintendo - Nintendo 64"\n\tversion "2026.08.01"\n)\n'
            'game (\n\tname "B (USA)"\n\trom ( name "B (USA).z64" size 8 crc 0000000B '
            'md5 BB000000000000000000000000000000 sha1 %s )\n'
            '\trom ( name "B (USA).v64" size 8 crc 0000000C '
            'md5 CC000000000000000000000000000000 sha1 %s )\n)\n'
            'game ( name "Twin" rom ( name "Twin.z64" size 8 crc 0000000D '
            'md5 BB000000000000000000000000000000 sha1 %s ) )\n' % (("11" * 20,) * 3))
        with tempfile.NamedTemporaryFile("w", suffix=".dat", delete=False) as f:
            f.write(dat)
        version, roms = gen.read_dat(f.name)
        os.unlink(f.name)
        self.assertEqual(version, "2026.08.01")
        sections = {"BB000000000000000000000000000000": {"GoodName": "B (U) [!]", "CRC": "1 2"},
                    "AA000000000000000000000000000000": {"GoodName": "A (PD)", "CRC": "3 4"},
                    "DD000000000000000000000000000000": {"GoodName": "D (U) [b1]"}}
        report = gen.Report()
        rows = gen.n64_dump_rows(roms, sections, report)
        told = [(r["md5"][0], r["name"], r["source"], r["order"], r["key"], r["size"]) for r in rows]
        self.assertEqual(told, [
            (0xAA, "A (PD)", "kEmulatorDatabase", "kBigEndian", (3, 4), 0),
            (0xBB, "B (USA)", "kNoIntro", "kBigEndian", (1, 2), 8),  # No-Intro's name, the ini's key
            (0xCC, "B (USA)", "kNoIntro", "kByteSwapped", (0, 0), 8),
        ])
        self.assertEqual(report.sections, {"No-Intro roms left out: an MD5 another rom has":
                                           ["Twin.z64 (kept: B (USA).z64)"]})


class UntaggedNonRetail(unittest.TestCase):
    """A dump whose GoodName tags no prototype, but whose image MAME lists only as one."""

    def rows(self, mame_descriptions):
        sections = {"E2FB4F16A039A0E302D28ACA94D5D928": {"GoodName": "O.D.T. (E) (M5) [!]",
                                                         "CRC": "E86415A6 98395B53"}}
        mame = [dict(name="odt", description=d, alt_title="", serial="", year="1999",
                     publisher="Infogrames", features={}, rom_size=0x1000000,
                     rom_file="o.d.t. (europe) (en,fr,de,es,it) (proto).bin")
                for d in mame_descriptions]
        report = gen.Report()
        return gen.n64_rows(sections, mame, report)[0], report

    def test_stays_out_with_what_mame_lists(self):
        rows, report = self.rows(["O.D.T. (Europe, prototype)"])
        self.assertEqual(rows, [])
        self.assertEqual(report.sections, {
            "N64 dumps left out: no retail cartridge, though the GoodName tags none": [
                'O.D.T. (E) (M5) [!]: MAME lists the image only as a prototype, odt '
                '"O.D.T. (Europe, prototype)" (o.d.t. (europe) (en,fr,de,es,it) (proto).bin)']})

    def test_the_generator_stops_when_mame_lists_it_as_retail_or_not_at_all(self):
        for descriptions in (["O.D.T. (Europe)"], []):
            with self.assertRaises(SystemExit, msg=descriptions):
                self.rows(descriptions)


class SaveMemory(unittest.TestCase):
    def test_the_ini_decides_then_its_reference_then_the_board(self):
        sections = {
            "A": {"SaveType": "Eeprom 16KB"},
            "B": {"RefMD5": "a"},  # references are matched without regard to case
            "C": {},
            "D": {"SaveType": "Controller Pak"},
        }
        eeprom_4k = {"features": {"u2": "U2 [BU9850]"}}
        no_chip = {"features": {}}
        cases = [
            ("A", eeprom_4k, (1, 2048)),  # the ini wins over the board, and that is reported
            ("B", no_chip, (1, 2048)),
            ("C", eeprom_4k, (1, 512)),
            ("C", no_chip, (0, 0)),
            ("D", no_chip, None),
        ]
        report = gen.Report()
        for md5, sw, save in cases:
            self.assertEqual(gen.save_of(md5, sections, sw, md5, report), save, md5)
        self.assertEqual(len(report.sections), 2)


class GbaSaveMemory(unittest.TestCase):
    def entry(self, slot, **board):
        features = dict(board, **({"slot": slot} if slot else {}))
        return dict(description="%s %r" % (slot, board), features=features)

    def test_an_empty_keyword_only_without_save_memory(self):
        mame = [
            self.entry("gba_boktai", u2="U2 4K/64K EEPROM [9854]"),
            self.entry("gba_boktai"),  # no board list: the type's circuit
            self.entry("gba_yoshiug", u3="U3 4K/64K EEPROM [9853]"),
            self.entry("gba_drilldoz", u2="U2 256K FRAM [MB85R256S]"),
            self.entry("gba_3dmatrix"),
            self.entry("gba_flash_1m_rtc", u2="U2 1M/512K FLASH"),
            self.entry("", u2="U2 4K/64K EEPROM [9853]"),
            self.entry(""),
        ]
        report = gen.Report()
        types = gen.gba_type_saves(mame, report)
        saves = [gen.gba_save_text(sw, types, report) for sw in mame]
        self.assertEqual(saves, ["gba_eeprom_64k", "gba_eeprom_64k", "gba_eeprom_4k", "gba_sram",
                                 "", "gba_flash_1m_rtc", "gba_eeprom_4k", ""])

    def test_a_save_chip_of_unknown_size_stops_the_generator(self):
        for mame in ([self.entry("gba_tilt", u3="U3 4K/64K EEPROM")],
                     [self.entry("gba_tilt", u3="U3 4K/64K EEPROM [9853]"),
                      self.entry("gba_tilt", u3="U3 4K/64K EEPROM [9854]")]):
            with self.assertRaises(SystemExit):
                gen.gba_type_saves(mame, gen.Report())


class Serials(unittest.TestCase):
    def test_serials_of_one_code_are_joined(self):
        self.assertEqual(gen.compact_serials("NUS-NGEP-AUS, NUS-NGEP-EUR"), "NUS-NGEP-(EUR,AUS)")
        self.assertEqual(gen.compact_serials("NUS-NGEE-USA, NUS-NGEE-USA-1"), "NUS-NGEE-USA")
        self.assertEqual(gen.compact_serials("NUS-NTEJ-JPN, NUS-NTEE-USA"),
                         "NUS-NTEJ-JPN, NUS-NTEE-USA")
        self.assertEqual(gen.compact_serials("NUS-CZLE-USA (grey cart)"), "NUS-CZLE-USA")
        self.assertEqual(gen.game_code("NUS-NGEP-(EUR,AUS)"), "NGEP")
        self.assertEqual(emit.game_code_value("NGEP"), 0x4E474550)

    def test_long_serial_lists_keep_every_game_code(self):
        fitted = gen.fit_serials("AGB-A2NP-EUR, AGB-A2NP-UKV, AGB-A2NP-NOE, AGB-A2NP-FAH", 40)
        self.assertLess(len(fitted), 40)
        self.assertIn("AGB-A2NP", fitted)
        fitted = gen.fit_serials("AGB-BE8E-USA, DIS-AGB-BE8E-USA, AGB-BE8U-AUS", 40)
        self.assertLess(len(fitted), 40)
        for code in ("BE8E", "BE8U"):
            self.assertIn(code, fitted)


class Emission(unittest.TestCase):
    def test_c_strings_escape_without_swallowing_the_next_character(self):
        self.assertEqual(emit.c_string("1080\u00b0 S", "gbk"), '"1080\\241\\343 S"')
        self.assertEqual(emit.c_string('a"b\\', "gbk"), '"a\\"b\\\\"')
        self.assertEqual(emit.c_string("\u30b4\u30fc7", "gbk"), '"\\245\\264\\251`7"')

    def test_gba_texts_must_fit_their_fields(self):
        row = dict(title="x" * 140, year="", publisher="", serials="", rom_size_text="",
                   save_text="")
        with self.assertRaises(ValueError):
            emit.gba_source([row])


if __name__ == "__main__":
    unittest.main()
