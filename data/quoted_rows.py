"""Rows whose every given field is fixed: they take precedence over what the sources say.

N64 rows list all fields except where a field is None: such a field comes from the sources.
"""

N64 = [
    dict(rom_size=12582912, crc1=0x0414CA61, crc2=0x2E57B8AA, image_id=0x9EC14AEB,
         game_code="NGEP", title="007 - GoldenEye (Euro)", ram_type=1, ram_size=512,
         chip_note="", year="1997", publisher="Nintendo", alt_name="",
         serial="NUS-NGEP-(EUR,AUS)"),
    dict(rom_size=33554432, crc1=0xC9176D39, crc2=0xEA4779D1, image_id=0x1EC12F5A,
         game_code="NB7P", title="Banjo-Tooie (Euro)", ram_type=1, ram_size=2048,
         chip_note="", year="2001", publisher="Nintendo", alt_name="",
         serial="NUS-NB7P-EUR"),
    dict(rom_size=16777216, crc1=0x58FD3F25, crc2=0xD92EAA8D, image_id=0x75A21679,
         game_code="NTEP", title="1080\u00b0 Snowboarding (Euro)", ram_type=0, ram_size=32768,
         chip_note="", year="1998", publisher="Nintendo", alt_name="",
         serial="NUS-NTEP-(EUR,AUS)"),
    dict(rom_size=16777216, crc1=0xBD8E206D, crc2=0x98C35E1C, image_id=0x9503E3F1,
         game_code="NAFJ", title="Doubutsu no Mori (Jpn)", ram_type=2, ram_size=131072,
         chip_note="F1 (FLASH 1Mbit 29L1100)", year="2001", publisher="Nintendo",
         alt_name="\u3069\u3046\u3076\u3064\u306e\u68ee", serial="NUS-NAFJ-JPN"),
    dict(rom_size=16777216, crc1=0x85C18B16, crc2=0xDF9622AF, image_id=0xC1BC6FD8,
         game_code="NO2J", title="64 Oozumou 2 (Jpn)", ram_type=0, ram_size=0,
         chip_note="", year="1999", publisher="Bottom Up",
         alt_name="64\u5927\u76f8\u64b22", serial="NUS-NO2J-JPN"),
    # Two images with one key: the USA row stands first and is the answer for that key.
    dict(rom_size=None, crc1=0xD43DA81F, crc2=0x021E1E19, image_id=0x3FD2151E,
         game_code=None, title="The Legend of Zelda - Ocarina of Time (USA, Rev. B)",
         ram_type=None, ram_size=None, chip_note=None, year=None, publisher=None,
         alt_name=None, serial=None),
    dict(rom_size=None, crc1=0xD43DA81F, crc2=0x021E1E19, image_id=0x26E73887,
         game_code=None, title="Zelda no Densetsu - Toki no Ocarina (Jpn, Rev. B)",
         ram_type=None, ram_size=None, chip_note=None, year=None, publisher=None,
         alt_name=None, serial=None),
]

GBA = [
    dict(title="2 Game Pack!: Hot Wheels - Stunt Track Challenge + Hot Wheels - World Race (Euro, USA)",
         year="200?", publisher="DSI Games", serials="AGB-BQJE-USA, AGB-BQJP",
         rom_size_text="16777216", save_text=""),
    dict(title="Ace Lightning (Euro)", year="2002", publisher="BBC Worldwide",
         serials="AGB-ALXP-UKV", rom_size_text="4194304", save_text="gba_eeprom_4k"),
    dict(title="Advance Wars (Euro)", year="2001", publisher="Nintendo",
         serials="AGB-AWRP-EUR", rom_size_text="8388608", save_text="gba_flash"),
    dict(title="Mother 3 (Jpn)", year="2006", publisher="Nintendo",
         serials="AGB-A3UJ-JPN", rom_size_text="33554432", save_text="gba_flash_512"),
    dict(title="Zooo (Euro)", year="2005", publisher="Ignition Entertainment",
         serials="AGB-BMZP-EUR", rom_size_text="8388608", save_text="gba_eeprom_64k"),
]
