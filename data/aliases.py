"""Our aliases: GoodN64 base titles -> the MAME title of the same game, where folding the two
names (case, punctuation, leading articles, word order) does not join them."""

N64_TITLE_ALIASES = {
    "Airboarder 64": "Air Boarder 64",
    "Bakuretsu Muteki Bangai-O": "Bakuretsu Muteki Bangaioh",
    "Bass Hunter 64": "In-Fisherman - Bass Hunter 64",
    "Blast Dozer": "Blastdozer",
    "Chou Kuukan Night Pro Yakyuu King": "Chou Kuukan Nighter Pro Yakyuu King",
    "Chou Kuukan Night Pro Yakyuu King 2": "Chou Kuukan Nighter Pro Yakyuu King 2",
    "Chou Snobow Kids": "Chou Snobo Kids",
    "Clay Fighter 63 1-3": "Clay Fighter 63\u2153",
    "Disney's Donald Duck - Goin' Quackers": "Donald Duck - Goin' Quackers",
    "Disney's Tarzan": "Tarzan",
    "Dragon Sword 64": "Dragon Sword",
    "Duke Nukem - ZER0 H0UR": "Duke Nukem - Zero Hour",
    "F-1 Pole Position 64": "F1 Pole Position 64",
    "FIFA - Road to World Cup 98 - World Cup heno Michi":
    "FIFA - Road to World Cup 98 - World Cup e no Michi",
    "GT 64 - Championship Edition": "GT64 - Championship Edition",
    "Ganbare Goemon - Derodero Douchuu Obake Tenkomori":
        "Ganbare Goemon - Dero Dero Douchuu Obake Tenkomori",
    "Ganbare Goemon - Mononoke Sugoroku": "Goemon - Mononoke Sugoroku",
    "Getter Love!!": "Getter Love!! Cho Renai Party Game",
    "Jangou Simulation Mahjong Do 64": "Jangou Simulation Mahjong Dou 64",
    "Jikkyou G1 Stable": "Jikkyou GI Stable",
    "Kira to Kaiketsu! 64 Tanteidan": "Kiratto Kaiketsu! 64 Tanteidan",
    "Let's Smash Tennis": "Let's Smash",
    "Looney Tunes - Duck Dodgers": "Daffy Duck Starring as Duck Dodgers",
    "Michael Owens WLS 2000": "Michael Owen's World League Soccer 2000",
    "Midway's Greatest Arcade Hits Volume 1": "Midway's Greatest Arcade Hits Vol. 1",
    "Mike Piazza's Strike Zone": "Mike Piazza's StrikeZone",
    "PGA European Tour": "PGA European Tour Golf",
    "Pikachu Genki Dechu": "Pikachuu Genki de Chuu",
    "Puyo Puyo 4 - Puyo Puyo Party": "Puyo Puyo 4 - Puyo Puyon Party",
    "Rockman Dash": "Rockman Dash - Hagane no Boukenshin",
    "Snobow Kids": "Snobo Kids",
    "Space Station Silicon Valley": "SpaceStation Silicon Valley",
    "Super Mario 64 - Shindou Edition": "Super Mario 64 - Shindou Pak Taiou",
    "Susume! Taisen Puzzle Dama Toukon! Marumata Chou":
        "Susume! Taisen Puzzle Dama - Toukon! Marutama Chou",
    "Tokisora Senshi Turok": "Jikuu Senshi Turok",
    "Tony Hawk's Pro Skater": "Tony Hawk's Skateboarding",
    "Toy Story 2 - Buzz L'eclair A La Rescousse!": "Toy Story 2",
    "Toy Story 2 - Buzz Lightyear to the Rescue!": "Toy Story 2",
    "Toy Story 2 - Captain Buzz Lightyear auf Rettungsmission!": "Toy Story 2",
    "Transformers - Beast Wars Transmetal": "Transformers - Beast Wars Transmetals",
    "Uchhannanchan no Hono no Challenger - Denryu IraIra Bou":
        "Utchan Nanchan no Hono no Challenger - Denryuu Ira Ira Bou",
    "Vigilante 8 - 2nd Offence": "Vigilante 8 - 2nd Offense",
    "Wave Race 64 - Shindou Edition": "Wave Race 64 - Shindou Pak Taiou",
    "Yakouchuu II - Satsujin Kouru": "Yakouchuu II - Satsujin Kouro",
    "Yoshi Story": "Yoshi Story ~ Yoshi's Story - International Version",
    "Zool - Majou Tsukai Densetsu": "Zool - Majuu Tsukai Densetsu",
}

# GoodN64 dumps -> the MAME entry of their title that is another image of the game, so the two
# must not be joined: MAME's Superman prototype of 1998-09-06 is a 32 MiB raw image, the
# GoodN64 beta a smaller one.
N64_OTHER_IMAGES = {
    "Superman (U) (M3) (Beta) [!]": "supermanp",
}

# GoodN64 dumps whose names tag no prototype or kiosk demo -> the MAME entry of the same image,
# which is no retail cartridge: these stay out of the table. MAME's entry tells the image by its
# file name and languages: O.D.T. in five (Europe) and three (USA) languages as the "(M5)" and
# "(M3)" dumps, the Japanese Space Station Silicon Valley (MAME lists no Japanese release), and
# "pokemon snap station (usa) (promo).bin", the kiosk's cartridge.
N64_UNTAGGED_NON_RETAIL = {
    "O.D.T. (E) (M5) [!]": "odt",
    "O.D.T. (U) (M3) [!]": "odtu",
    "Pokemon Snap Station (U) [!]": "pokesnapus",
    "Space Station Silicon Valley (J) [!]": "ssiliconj",
}
