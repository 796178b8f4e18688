#!/usr/bin/env python3
"""Generates the N64 and Game Boy Advance cartridge tables from three public game databases.

Reads mupen64plus.ini (package mupen64plus-data), MAME's n64.xml and gba.xml software lists
(package mame-data) and No-Intro's N64 DAT (committed in data/no-intro) and writes src/cart/n64/n64_cart_db.cpp, src/cart/n64/n64_good_dumps_data.cpp,
src/cart/gba/gba_cart_db.cpp and data/cart_db_report.txt. The output depends only on the inputs: running it again on the same
files reproduces the committed sources byte for byte. See data/README.md.
"""

import argparse
import collections
import difflib
import itertools
import os
import re
import sys
import unicodedata
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import emit  # noqa: E402
import quoted_rows  # noqa: E402
from aliases import N64_OTHER_IMAGES, N64_TITLE_ALIASES, N64_UNTAGGED_NON_RETAIL  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MUPEN_INI = "/usr/share/games/mupen64plus/mupen64plus.ini"
MAME_HASH = "/usr/share/games/mame/hash"
NO_INTRO_DAT = os.path.join(ROOT, "data", "no-intro", "No-Intro - Nintendo 64 (2026.08.01).dat")

# Region words of MAME descriptions, abbreviated as the table's titles show them.
REGION_ABBREV = {
    "Europe": "Euro", "Japan": "Jpn", "USA": "USA", "Australia": "Aus", "Germany": "Ger",
    "France": "Fra", "Spain": "Spa", "Italy": "Ita", "Korea": "Kor", "Brazil": "Bra",
    "China": "Chn", "Hong Kong": "HK", "Canada": "Can", "Netherlands": "Ned", "Sweden": "Swe",
    "UK": "UK", "Asia": "Asia", "World": "World", "Taiwan": "Tw", "Denmark": "Den",
    "Finland": "Fin", "Norway": "Nor", "Portugal": "Por", "Russia": "Rus", "Scandinavia": "Scan",
    "Greece": "Gre", "Poland": "Pol", "Mexico": "Mex", "Latin America": "Lat",
    "Argentina": "Arg", "Belgium": "Bel", "Switzerland": "Swi", "Austria": "Aut",
}

# GoodN64 country codes and the MAME region words they stand for.
GOOD_REGIONS = {
    "U": {"USA"}, "E": {"Europe"}, "J": {"Japan"}, "JU": {"Japan", "USA"}, "G": {"Germany"},
    "F": {"France"}, "S": {"Spain"}, "I": {"Italy"}, "A": {"Australia"}, "B": {"Brazil"},
    "K": {"Korea"}, "Ch": {"China"}, "H": {"Netherlands"}, "As": {"Asia"},
}

# Languages as GoodN64 abbreviates them ("(Eng-Ger)") and as MAME spells them ("English / German").
LANGUAGES = {"Eng": "English", "Fre": "French", "Ger": "German", "Spa": "Spanish",
             "Ita": "Italian", "Dut": "Dutch", "Swe": "Swedish", "Fin": "Finnish",
             "Dan": "Danish", "Nor": "Norwegian", "Por": "Portuguese"}
LANGUAGE_TAG = re.compile(r"^(%s)(-(%s))*$" % (("|".join(LANGUAGES),) * 2))

# GoodN64 tags that describe a dump we keep; any other tag keeps the dump out of the table.
GOOD_KINDS = {"Beta": "prototype", "Prototype": "prototype", "Kiosk Demo": "kiosk demo"}
NEUTRAL_TAG = re.compile(r"^(V\d+\.\d+|PAL|NTSC|PAL-NTSC)$")
LANGUAGE_COUNT_TAG = re.compile(r"^M(\d+)$")  # "(M3)": a cartridge in three languages
HACK_TAG = re.compile(r"\bhack\b", re.IGNORECASE)  # "(No Cap Hack)", never "Shack"

SAVE_TYPES = {  # SaveType of mupen64plus.ini -> (ram_type, ram_size)
    "eeprom 4kb": (1, 512), "eeprom 16kb": (1, 2048), "sram": (0, 32768),
    "flash ram": (2, 131072), "none": (0, 0),
}

# Save chips on MAME's board lists -> (ram_type, ram_size).
SAVE_CHIPS = [("BU9850", (1, 512)), ("PU9850", (1, 512)), ("BK4D", (1, 512)),
              ("BK16D", (1, 2048)), ("LH52V246", (0, 32768)), ("29L1100", (2, 131072)),
              ("29LL1100", (2, 131072)), ("MN63F81", (2, 131072))]

CHIP_NOTES = [("29L1100", "F1 (FLASH 1Mbit 29L1100)"), ("29LL1100", "F1 (FLASH 1Mbit 29L1100)"),
              ("MN63F81", "F2 (FLASH 1Mbit MN63F81)")]


class Report:
    """The generated report: what was left out or changed, and why."""

    def __init__(self):
        self.sections = collections.OrderedDict()

    def add(self, section, line):
        self.sections.setdefault(section, []).append(line)

    def text(self, counts):
        out = ["Cartridge table report, written by data/gen_cart_db.py; do not edit.", ""]
        out += ["%s: %s" % item for item in counts]
        for section, lines in self.sections.items():
            lines = sorted(set(lines), key=lambda s: (s.casefold(), s))
            out += ["", "## %s (%d)" % (section, len(lines))] + lines
        return "\n".join(out) + "\n"


# ---------------------------------------------------------------- names and regions

def split_description(text):
    """'Name (USA, rev 2)' -> ('Name', ['USA', 'rev 2']): the bracketed tail of a MAME title."""
    m = re.match(r"^(.*?)((?: \([^()]*\))*)$", text)
    parts = re.findall(r"\(([^()]*)\)", m.group(2))
    words = [w.strip() for p in parts for w in p.split(",")]
    return m.group(1), [w for w in words if w]


def mame_languages(words):
    """The language set a MAME entry names ("English / German"), or None."""
    for w in words:
        names = [n.strip() for n in w.split("/")]
        if all(n in LANGUAGES.values() for n in names):
            return frozenset(names)
    return None


def rev_letter(n):
    return chr(ord("A") + n - 1)


def short_title(description, rev=None):
    """MAME's description with its regions abbreviated: 'X (Australia, Europe, rev 1)' ->
    'X (Euro, Rev. A)'. A given `rev` replaces MAME's revision (0: none)."""
    base, words = split_description(description)
    if rev is not None:
        words = [w for w in words if not mame_rev([w])] + (["rev %d" % rev] if rev else [])
    regions = [w for w in words if w in REGION_ABBREV]
    if "Europe" in regions and "Australia" in regions:
        regions.remove("Australia")  # the PAL release: Australia shares Europe's cartridge
    out = [REGION_ABBREV[w] for w in regions]
    for w in words:
        if w in REGION_ABBREV:
            continue
        m = re.match(r"^rev (\d+)$", w)
        out.append("Rev. " + rev_letter(int(m.group(1))) if m else re.sub(r"^prototype", "Proto", w))
    return base + (" (" + ", ".join(out) + ")" if out else "")


def fold(text):
    """Lower-case ASCII words of a title, for joining names of the two sources."""
    text = unicodedata.normalize("NFKD", text).encode("ascii", "ignore").decode().lower()
    text = text.replace("&", " and ").replace("'", "")
    words = re.sub(r"[^a-z0-9]+", " ", text).split()
    return [w for w in words if w != "the"]


def join_keys(name):
    words = fold(name)
    return [" ".join(words), " ".join(sorted(words))]


def mame_kind(words):
    """What kind of release a MAME entry is: retail, prototype (also previews), kiosk demo, or a
    port to another console."""
    text = ", ".join(words).lower()
    if "ripped from gc" in text or "debug" in text:
        return "port"
    if "kiosk" in text:
        return "kiosk demo"
    if "prototype" in text or "demo" in text:
        return "prototype"
    return "retail"


def mame_rev(words):
    for w in words:
        m = re.match(r"^rev (\d+)$", w) or re.match(r"^v1\.(\d+)$", w)
        if m:
            return int(m.group(1))
        m = re.match(r"^Rev\. ([A-Z])$", w)
        if m:
            return ord(m.group(1)) - ord("A") + 1
    return 0


# ---------------------------------------------------------------- MAME software lists

def read_mame(path):
    """Software entries of a MAME list in file order, as dicts of the fields we use."""
    out = []
    for sw in ET.parse(path).getroot().iter("software"):
        info = {i.get("name"): i.get("value") for i in sw.findall("info")}
        features = {f.get("name"): f.get("value") for f in sw.iter("feature")}
        rom = sw.find("part/dataarea[@name='rom']")
        image = sw.find("part/dataarea[@name='rom']/rom")
        out.append(dict(
            name=sw.get("name"), description=sw.findtext("description", ""),
            year=sw.findtext("year", ""), publisher=sw.findtext("publisher", ""),
            serial=info.get("serial", ""), alt_title=info.get("alt_title", ""),
            features=features, rom_size=int(rom.get("size"), 0) if rom is not None else 0,
            rom_file=image.get("name", "") if image is not None else ""))
    return out


SERIAL_NOTE = re.compile(r"\s*\([^()]*\)")


def compact_serials(serial):
    """'NUS-NGEP-AUS, NUS-NGEP-EUR' -> 'NUS-NGEP-(EUR,AUS)': serials of one code share it; the
    notes in brackets are dropped."""
    groups = collections.OrderedDict()
    for s in SERIAL_NOTE.sub("", serial).split(","):
        s = s.strip()
        m = re.match(r"^([A-Z]+-[A-Z0-9]{4})-(.+)$", s)
        # "USA-1" is a later print of the USA cartridge: the same market.
        base, suffix = (m.group(1), re.sub(r"-\d+$", "", m.group(2))) if m else (s, None)
        suffixes = groups.setdefault(base, [])
        if suffix and suffix not in suffixes:
            suffixes.append(suffix)
    out = []
    for base, suffixes in groups.items():
        # The main markets first, in the order the table's rows show them.
        rank = {"JPN": 0, "USA": 1, "EUR": 2}
        suffixes = sorted(suffixes, key=lambda s: (rank.get(s, 3), suffixes.index(s)))
        if not suffixes:
            out.append(base)
        elif len(suffixes) == 1:
            out.append(base + "-" + suffixes[0])
        else:
            out.append(base + "-(" + ",".join(suffixes) + ")")
    return ", ".join(out)


def game_code(serial):
    m = re.search(r"[A-Z]+-([A-Z0-9]{4})", serial)
    return m.group(1) if m else ""


def four_digit_year(year):
    return year if re.match(r"^\d{4}$", year) else ""


# ---------------------------------------------------------------- mupen64plus.ini

def read_mupen(path):
    """Sections of mupen64plus.ini in file order: MD5 -> {key: value}; read tolerantly (stray
    spaces, lower-case hex)."""
    sections = collections.OrderedDict()
    current = None
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith(";"):
                continue
            m = re.match(r"^\[\s*([0-9A-Fa-f]{32})\s*\]$", line)
            if m:
                current = sections.setdefault(m.group(1).upper(), {})
                continue
            if current is not None and "=" in line:
                k, v = line.split("=", 1)
                current[k.strip()] = v.strip()
    return sections


def parse_crc(text):
    m = re.match(r"^([0-9A-Fa-f]{1,8})\s+([0-9A-Fa-f]{1,8})$", text or "")
    return (int(m.group(1), 16), int(m.group(2), 16)) if m else None


def is_hack(good):
    """Whether a GoodName's tags call the dump a hack (tags may nest: "(G5 Multi (...) Hack)")."""
    base = good_name_parts(good)[0]
    return bool(HACK_TAG.search(good[len(base):]))


def good_name_parts(good):
    """'Name (U) (V1.1) [!]' -> ('Name', ['U', 'V1.1'], ['!'])."""
    m = re.match(r"^(.*?)\s*((?:[(\[].*)?)$", good)
    tags = re.findall(r"\(([^()]*)\)", m.group(2))
    marks = re.findall(r"\[([^\[\]]*)\]", m.group(2))
    return m.group(1).strip(), tags, marks


class GoodDump:
    """What a GoodN64 name tells of a dump: title, regions (all for an unplaced prototype),
    revision (None: not told), kind of release, and languages: their set where the name lists
    them, else their number ("(M3)"; a name without either is in one language)."""

    def __init__(self, base, regions, rev, kind, languages, language_count, placed):
        self.base, self.regions, self.rev, self.kind = base, regions, rev, kind
        self.languages, self.language_count, self.placed = languages, language_count, placed

    def speaks(self, mame_languages):
        """Whether a MAME entry's language set fits the dump's (an entry without one fits)."""
        if mame_languages is None:
            return True
        if self.languages is not None:
            return mame_languages == self.languages
        return len(mame_languages) == self.language_count


def classify_good(good):
    """A GoodDump of a GoodN64 name, or a reason to leave the dump out."""
    base, tags, marks = good_name_parts(good)
    # Every mark but [!] tells a bad, hacked, trained, fixed, pirate, overdumped, alternative
    # or translated dump; a verified alternative dump ("[a1][!]") is good.
    bad_marks = [mark for mark in marks if mark != "!"]
    if bad_marks and "!" not in marks:
        return "marked [%s]" % bad_marks[0]
    if is_hack(good):
        return "hack"
    regions, rev, kind = set(), None, "retail"  # rev None: the name tells no revision
    languages, language_count = None, 1
    for tag in tags:
        if tag in GOOD_REGIONS:
            regions |= GOOD_REGIONS[tag]
        elif tag in GOOD_KINDS:
            kind = GOOD_KINDS[tag]
        elif LANGUAGE_COUNT_TAG.match(tag):
            language_count = int(LANGUAGE_COUNT_TAG.match(tag).group(1))
        elif LANGUAGE_TAG.match(tag):
            languages = frozenset(LANGUAGES[w] for w in tag.split("-"))
        elif NEUTRAL_TAG.match(tag):
            m = re.match(r"^V1\.(\d+)$", tag)
            if m:
                rev = int(m.group(1))
        elif tag == "PD":
            return "homebrew (PD)"
        else:
            return "tag (%s)" % tag
    placed = bool(regions)
    if not placed:
        if kind != "prototype":
            return "no region"
        regions = set(REGION_ABBREV)  # an unplaced prototype
    return GoodDump(base, regions, rev, kind, languages, language_count, placed)


def ini_save_type(md5, sections):
    """An entry's SaveType text: its own, else its RefMD5 entry's (as the emulator reads it), else
    None."""
    entry = sections[md5]
    save = entry.get("SaveType")
    if save is None and entry.get("RefMD5", "").upper() in sections:
        save = sections[entry["RefMD5"].upper()].get("SaveType")
    return save


def board_saves(sw):
    """The save memories that the chips on MAME's board list of an entry stand for."""
    return {save for value in sw["features"].values() for chip, save in SAVE_CHIPS
            if chip in value}


def save_of(md5, sections, sw, good, report):
    """(ram_type, ram_size) of a dump, or None for a SaveType we do not know. The ini decides;
    where it names none, the one save chip of MAME's board list does; else no save memory."""
    text = ini_save_type(md5, sections)
    board = board_saves(sw)
    if text is None:
        if len(board) == 1:
            report.add("N64 save memory from MAME's board list (the ini names none)",
                       "%s: %s" % (good, board_save_text(board)))
            return next(iter(board))
        text = "None"
    save = SAVE_TYPES.get(text.lower())
    if save is not None and board and save not in board:
        report.add("N64 save types MAME's board list contradicts (the ini's kept)",
                   "%s: %s, board: %s" % (good, text, board_save_text(board)))
    return save


def board_save_text(board):
    return " / ".join("type %d, %d bytes" % save for save in sorted(board))


# ---------------------------------------------------------------- N64 rows

def index_mame(mame):
    index = collections.defaultdict(list)
    for sw in mame:
        base, words = split_description(sw["description"])
        sw["base"], sw["words"] = base, words
        sw["regions"] = {w for w in words if w in REGION_ABBREV}
        sw["kind"], sw["rev"] = mame_kind(words), mame_rev(words)
        sw["languages"] = mame_languages(words)
        keys = join_keys(base)
        if sw["alt_title"]:
            keys += join_keys(sw["alt_title"])
        for k in dict.fromkeys(keys):
            index[k].append(sw)
    return index


def named_entries(dump, index):
    """The MAME entries of the dump's title (or of our alias for it)."""
    titles = [dump.base] + ([N64_TITLE_ALIASES[dump.base]] if dump.base in N64_TITLE_ALIASES
                            else [])
    named = []
    for key in (k for t in titles for k in join_keys(t)):
        named += [sw for sw in index.get(key, []) if sw not in named]
    return named


def no_join_reason(good, dump, index):
    """Why a dump joins no MAME entry, for the report."""
    if good in N64_OTHER_IMAGES:
        return ": MAME's %s is another image" % N64_OTHER_IMAGES[good]
    named = named_entries(dump, index)
    if not named:
        return ": no MAME entry of the title"
    return ": MAME lists " + "; ".join(sorted({sw["description"] for sw in named}))


def untagged_non_retail(good, by_name):
    """The MAME entry of a dump's image where our list knows the GoodName hides a prototype or
    kiosk cartridge, else None; SystemExit where MAME lists that entry no more, or as retail."""
    name = N64_UNTAGGED_NON_RETAIL.get(good)
    if name is None:
        return None
    sw = by_name.get(name)
    if sw is None or sw["kind"] == "retail":
        raise SystemExit("%s: MAME's %s is no longer a listed prototype or kiosk demo"
                         % (good, name))
    return sw


def find_mame(good, dump, index, taken=()):
    """The MAME entry for a GoodN64 dump: same folded title (or one of our aliases), a shared
    region, the same kind of release, a language set that fits; the same revision where MAME
    lists it, and a named language set before none. An unplaced prototype takes none of the
    entries in `taken` (those the placed dumps joined), and no dump joins an entry we know to
    be another image."""
    named = [sw for sw in named_entries(dump, index) if sw["name"] != N64_OTHER_IMAGES.get(good)
             and (dump.placed or sw["name"] not in taken)]
    regions = dump.regions
    # A European dump may be listed only as Australia's PAL cartridge.
    for places in (regions, regions | ({"Australia"} if "Europe" in regions else set())):
        # Prototypes in MAME often name no region: they join any.
        candidates = [sw for sw in named
                      if sw["kind"] == dump.kind and dump.speaks(sw["languages"])
                      and (sw["regions"] & places or not sw["regions"])]
        if candidates:
            return min(candidates, key=lambda sw: (sw["rev"] != (dump.rev or 0), sw["rev"],
                                                   sw["languages"] is None))
    return None


def chip_note(sw):
    for value in sw["features"].values():
        for part, note in CHIP_NOTES:
            if part in value:
                return note
    return ""


def n64_row(md5, crc, save, sw, rev):
    # The dump's own revision where its name tells one: MAME may list only another revision.
    title = short_title(sw["description"], rev)
    ram_type, ram_size = save
    return dict(rom_size=sw["rom_size"], crc1=crc[0], crc2=crc[1], image_id=int(md5[:8], 16),
                game_code=game_code(sw["serial"]), title=title, ram_type=ram_type,
                ram_size=ram_size, chip_note=chip_note(sw) if ram_type == 2 else "",
                year=four_digit_year(sw["year"]), publisher=sw["publisher"],
                alt_name=sw["alt_title"], serial=compact_serials(sw["serial"]))


def placed_joins(sections, index):
    """Names of the MAME entries that dumps of a known region join: an unplaced prototype is
    another build than these."""
    taken = set()
    for entry in sections.values():
        dump = classify_good(entry.get("GoodName", ""))
        if isinstance(dump, GoodDump) and dump.placed and parse_crc(entry.get("CRC")):
            sw = find_mame(entry["GoodName"], dump, index)
            if sw is not None:
                taken.add(sw["name"])
    return taken


def n64_rows(sections, mame, report):
    """One row per key, and every joined row (the quoted rows take open fields from them)."""
    index = index_mame(mame)
    by_name = {sw["name"]: sw for sw in mame}
    taken = placed_joins(sections, index)
    by_key = collections.OrderedDict()  # key -> [(preference, GoodName, row)]
    for md5, entry in sections.items():
        good = entry.get("GoodName", "")
        crc = parse_crc(entry.get("CRC"))
        if crc is None:
            report.add("N64 dumps left out: no CRC", good)
            continue
        dump = classify_good(good)
        if isinstance(dump, str):
            report.add("N64 dumps left out: not a clean retail cartridge dump",
                       "%s: %s" % (good, dump))
            continue
        image = untagged_non_retail(good, by_name)
        if image is not None:
            report.add("N64 dumps left out: no retail cartridge, though the GoodName tags none",
                       "%s: MAME lists the image only as a %s, %s \"%s\" (%s)"
                       % (good, image["kind"], image["name"], image["description"],
                          image["rom_file"]))
            continue
        sw = find_mame(good, dump, index, taken)
        if sw is None:
            report.add("N64 dumps left out: no MAME entry for the ROM size",
                       "%s%s" % (good, no_join_reason(good, dump, index)))
            continue
        save = save_of(md5, sections, sw, good, report)
        if save is None:
            report.add("N64 dumps left out: unknown SaveType", good)
            continue
        # A verified retail dump speaks for its key before other dumps that share it.
        preference = ("[!]" not in good, dump.kind != "retail", good, md5)
        by_key.setdefault(crc, []).append((preference, good,
                                           n64_row(md5, crc, save, sw, dump.rev)))
    rows, joined = [], [c[2] for choices in by_key.values() for c in sorted(choices)]
    for crc, choices in by_key.items():
        choices.sort(key=lambda c: c[0])
        rows.append(choices[0][2])
        for _, good, _row in choices[1:]:
            report.add("N64 dumps left out: key already in the table",
                       "%s (%08X %08X, kept: %s)" % (good, crc[0], crc[1], choices[0][1]))
    return rows, joined


def apply_quoted_n64(rows, joined, report):
    """The quoted rows replace the generated rows with their key; the fields they leave open come
    from the joined dump of that key and game, else from one of the same title. Their given fields
    win."""
    out = list(rows)
    for q in quoted_rows.N64:
        key = (q["crc1"], q["crc2"])
        base = q["title"].split(" (")[0]
        sources = [r for r in joined if (r["crc1"], r["crc2"]) == key
                   and r["title"].split(" (")[0] == base]
        sources += [r for r in joined if r["title"] == q["title"]]
        source = sources[0] if sources else None
        same_key = [r for r in out if (r["crc1"], r["crc2"]) == key]
        row = {}
        for field, value in q.items():
            if value is None:
                if source is None:
                    raise SystemExit("no source row for the open fields of %r" % q["title"])
                value = source[field]
            elif source is not None and source[field] != value:
                report.add("N64 quoted rows: fields that differ from the sources",
                           "%s: %s %r (sources: %r)" % (q["title"], field, value, source[field]))
            row[field] = value
        row["quoted"] = True
        for r in same_key:
            if r in out and not r.get("quoted"):
                out.remove(r)
        out.append(row)
    return out


def n64_order(rows):
    """Alphabetical by title without regard to case; the first quoted row stands first; where
    two rows share a key the quoted order decides (Python's sort is stable)."""
    first = quoted_rows.N64[0]["title"]
    quoted_rank = {q["title"]: i for i, q in enumerate(quoted_rows.N64)}
    return sorted(rows, key=lambda r: (r["title"] != first, r["title"].casefold(), r["title"],
                                       quoted_rank.get(r["title"], -1), r["crc1"], r["crc2"],
                                       r["image_id"]))


# Characters of the sources that GBK lacks, and the GBK characters that stand for them.
GBK_STAND_INS = {"\u301c": "\uff5e", "\u30fb": "\u00b7", "\u2212": "\uff0d", "\u2153": " 1/3"}


def gbk_safe(row, fields, report, section):
    for field in fields:
        text = "".join(GBK_STAND_INS.get(ch, ch) for ch in row[field])
        row[field] = text
        encoded = text.encode("gbk", "replace").decode("gbk")
        if encoded != text:
            report.add(section, "%s: %s %r" % (row["title"], field, text))
            row[field] = encoded


# ---------------------------------------------------------------- known good N64 dumps

def is_good_dump(good):
    """A GoodName of a good dump: verified ([!]), or without any mark of a bad, hacked, trained,
    fixed, pirate, overdumped, alternative or translated dump and without a hack tag."""
    marks = good_name_parts(good)[2]
    if "!" in marks:
        return True
    return not marks and not is_hack(good)


def good_dumps(sections):
    """(MD5 bytes, GoodName) of every good dump of the ini, sorted by MD5. The ini's MD5s are over
    the big-endian image: the emulator swaps a byte- or word-swapped file to that order before
    hashing it."""
    dumps = [(bytes.fromhex(md5), entry["GoodName"]) for md5, entry in sections.items()
             if is_good_dump(entry.get("GoodName", ""))]
    return sorted(dumps)


DAT_TOKEN = re.compile(r'"([^"]*)"|([()])|([^\s()"]+)')

# The byte order a DAT row's hashes are over, told by its file name's extension; other files
# (disks, add-on ROMs) are hashed as they are stored.
DAT_ORDERS = {"v64": "kByteSwapped", "n64": "kWordSwapped"}


def dat_items(tokens, i=0, depth=0):
    """The `key value` and `key ( ... )` items of a clrmamepro DAT from token i on, and the index
    after them."""
    items = []
    while i < len(tokens):
        kind, key = tokens[i]
        if kind == ")":
            if depth == 0:
                raise ValueError("unbalanced ')'")
            return items, i + 1
        kind, value = tokens[i + 1]
        if kind == "(":
            value, i = dat_items(tokens, i + 2, depth + 1)
        else:
            i += 2
        items.append((key, value))
    if depth:
        raise ValueError("unclosed '('")
    return items, i


def read_dat(path):
    """The version and the roms of a DAT in the clrmamepro text form: (version,
    [{name, size, crc, md5, sha1}]) in file order."""
    with open(path, encoding="utf-8") as f:
        tokens = [("(" if m.group(2) == "(" else ")" if m.group(2) else "word",
                   m.group(1) if m.group(1) is not None else m.group(3))
                  for m in DAT_TOKEN.finditer(f.read())]
    items, _ = dat_items(tokens)
    version = next(dict(v).get("version", "") for k, v in items if k == "clrmamepro")
    roms = [dict(r) for k, game in items if k == "game" for rk, r in game if rk == "rom"]
    return version, roms


def n64_dump_rows(dat_roms, sections, report):
    """The known good dump table: every rom of No-Intro's DAT, then the ini's good dumps that
    No-Intro does not hold, sorted by MD5. The header key comes from the ini's entry of the same
    MD5 where there is one."""
    rows, seen = [], {}
    for rom in dat_roms:
        md5 = bytes.fromhex(rom["md5"])
        if md5 in seen:
            report.add("No-Intro roms left out: an MD5 another rom has",
                       "%s (kept: %s)" % (rom["name"], seen[md5]))
            continue
        seen[md5] = rom["name"]
        name, _, ext = rom["name"].rpartition(".")
        rows.append(dict(md5=md5, sha1=bytes.fromhex(rom["sha1"]), crc32=int(rom["crc"], 16),
                         size=int(rom["size"]), order=DAT_ORDERS.get(ext.lower(), "kBigEndian"),
                         source="kNoIntro", name=name))
    for md5, good in good_dumps(sections):
        if md5 not in seen:
            rows.append(dict(md5=md5, sha1=bytes(20), crc32=0, size=0, order="kBigEndian",
                             source="kEmulatorDatabase", name=good))
    upper = {k.upper(): v for k, v in sections.items()}
    for row in rows:
        key = parse_crc(upper.get(row["md5"].hex().upper(), {}).get("CRC"))
        row["key"] = key or (0, 0)
    return sorted(rows, key=lambda r: r["md5"])


# ---------------------------------------------------------------- Game Boy Advance rows

def fit_serials(serial, width):
    """Serials that fit a field of `width` bytes with its NUL: region suffixes dropped from the
    end first (the game code is what the lookup needs), then whole serials."""
    serials = list(dict.fromkeys(s.strip() for s in SERIAL_NOTE.sub("", serial).split(",")
                                 if s.strip()))
    fits = lambda: len(", ".join(serials)) < width
    while not fits():
        longer = [i for i, s in enumerate(serials) if re.match(r"^[A-Z]+-[A-Z0-9]{4}-", s)]
        if not longer:
            serials.pop()
            continue
        i = longer[-1]
        code = re.match(r"^([A-Z]+-[A-Z0-9]{4})-", serials[i]).group(1)
        others = serials[:i] + serials[i + 1:]
        # A code that another serial still carries needs no entry of its own.
        serials = others if any(o.startswith(code + "-") for o in others) else \
            list(dict.fromkeys(serials[:i] + [code] + serials[i + 1:]))
    return ", ".join(serials)


# The save keywords the lookup knows; a MAME cartridge type that contains one names its save
# memory ("gba_flash_1m_rtc").
GBA_SAVE_KEYWORDS = ("gba_sram", "gba_eeprom_4k", "gba_eeprom_64k", "gba_eeprom", "gba_flash_512",
                     "gba_flash_1m", "gba_flash")

# Save chips on MAME's GBA board lists -> keyword. The EEPROM's label reads "4K/64K" on every
# board; its marking tells the size (9853 on the boards of every 4 Kbit type, 9854 on those of
# every 64 Kbit one). The 256 Kbit FRAM is read and written like the SRAM.
GBA_SAVE_CHIPS = [(re.compile(r"EEPROM \[9853\]"), "gba_eeprom_4k"),
                  (re.compile(r"EEPROM \[9854\]"), "gba_eeprom_64k"),
                  (re.compile(r"256K (FRAM|SRAM)"), "gba_sram")]
GBA_ANY_SAVE_CHIP = re.compile(r"EEPROM|FRAM|SRAM|FLASH")


def gba_board_saves(sw):
    """The save keywords of the chips on an entry's board list; SystemExit for a save chip whose
    size the list does not tell."""
    saves = set()
    for name, value in sw["features"].items():
        if name == "slot" or not GBA_ANY_SAVE_CHIP.search(value):
            continue
        keyword = next((k for chip, k in GBA_SAVE_CHIPS if chip.search(value)), None)
        if keyword is None:
            raise SystemExit("%s: save chip of unknown size: %s" % (sw["description"], value))
        saves.add(keyword)
    return saves


def gba_type_saves(mame, report):
    """Keyword of each MAME cartridge type that names no save keyword ("gba_boktai"): the save
    memory its boards carry, "" when they carry none. One type is one cartridge circuit, so
    its entries without a board list have the same save memory."""
    boards = collections.defaultdict(set)
    for sw in mame:
        slot = sw["features"].get("slot", "")
        if slot and not any(k in slot for k in GBA_SAVE_KEYWORDS):
            boards[slot] |= gba_board_saves(sw)
    out = {}
    for slot, saves in sorted(boards.items()):
        if len(saves) > 1:
            raise SystemExit("cartridge type %s has boards with different saves: %s"
                             % (slot, sorted(saves)))
        out[slot] = next(iter(saves), "")
        report.add("GBA cartridge types named by the keyword of their save memory",
                   "%s -> %r" % (slot, out[slot]))
    return out


def gba_save_text(sw, type_saves, report):
    """The save keyword of an entry: MAME's cartridge type where it is one, else that of the
    type's save memory; an entry without a type takes its board's save chip."""
    slot = sw["features"].get("slot", "")
    if any(k in slot for k in GBA_SAVE_KEYWORDS):
        return slot
    if slot:
        return type_saves[slot]
    saves = gba_board_saves(sw)
    if len(saves) > 1:
        raise SystemExit("%s: more than one save chip" % sw["description"])
    if saves:
        report.add("GBA save memory from the board list (MAME names no cartridge type)",
                   "%s: %s" % (sw["description"], next(iter(saves))))
    return next(iter(saves), "")


def gba_rows(mame, report):
    rows = []
    type_saves = gba_type_saves(mame, report)
    for sw in mame:
        if not sw["serial"]:
            report.add("GBA entries left out: no serial, so no game code to find them by",
                       sw["description"])
            continue
        row = dict(title=short_title(sw["description"]), year=sw["year"],
                   publisher=sw["publisher"], serials=fit_serials(sw["serial"], 40),
                   rom_size_text=str(sw["rom_size"]),
                   save_text=gba_save_text(sw, type_saves, report))
        if row["serials"] != SERIAL_NOTE.sub("", sw["serial"]):
            report.add("GBA serial lists shortened to their field",
                       "%s: %s -> %s" % (row["title"], sw["serial"], row["serials"]))
        bad = [n for n, w in emit.GBA_WIDTHS if len(row[n].encode("utf-8")) >= w]
        if bad:
            report.add("GBA entries left out: text too long for its field",
                       "%s (%s)" % (row["title"], ", ".join(bad)))
            continue
        rows.append(row)
    quoted = {q["title"]: q for q in quoted_rows.GBA}
    for i, row in enumerate(rows):
        q = quoted.get(row["title"])
        if q:
            for field, value in q.items():
                if row[field] != value:
                    report.add("GBA quoted rows: fields that differ from the sources",
                               "%s: %s %r (sources: %r)" % (q["title"], field, value, row[field]))
            rows[i] = dict(q)
    missing = set(quoted) - {r["title"] for r in rows}
    rows += [dict(quoted[t]) for t in sorted(missing)]
    return sorted(rows, key=lambda r: (r["title"].casefold(), r["title"], r["serials"]))


# ---------------------------------------------------------------- main

def counts_n64(rows):
    keys = collections.Counter((r["crc1"], r["crc2"]) for r in rows)
    saves = collections.Counter((r["ram_type"], r["ram_size"]) for r in rows)
    sizes = collections.Counter(r["rom_size"] for r in rows)
    out = [("N64 rows", len(rows)), ("N64 distinct keys", len(keys)),
           ("N64 keys in more than one row", sum(1 for c in keys.values() if c > 1))]
    out += [("N64 rows with save type %d, size %d" % k, saves[k]) for k in sorted(saves)]
    out += [("N64 rows with ROM size %d" % k, sizes[k]) for k in sorted(sizes)]
    out.append(("N64 rows with an alternative name", sum(1 for r in rows if r["alt_name"])))
    return out


def counts_good(dumps, version):
    by = lambda field: collections.Counter(d[field] for d in dumps)
    sources, orders = by("source"), by("order")
    out = [("N64 known good dumps", len(dumps)), ("No-Intro DAT version", version)]
    out += [("N64 known good dumps from %s" % k, sources[k]) for k in sorted(sources)]
    out += [("N64 known good dumps hashed in order %s" % k, orders[k]) for k in sorted(orders)]
    out.append(("N64 known good dumps with a header key",
                sum(1 for d in dumps if d["key"] != (0, 0))))
    return out


def counts_gba(rows):
    saves = collections.Counter(r["save_text"] for r in rows)
    out = [("GBA rows", len(rows))]
    out += [("GBA rows with save keyword %r" % k, saves[k]) for k in sorted(saves)]
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--mupen", default=MUPEN_INI)
    ap.add_argument("--mame", default=MAME_HASH, help="folder with n64.xml and gba.xml")
    ap.add_argument("--dat", default=NO_INTRO_DAT, help="No-Intro's N64 DAT, clrmamepro form")
    ap.add_argument("--out", default=ROOT, help="source root to write into")
    ap.add_argument("--check", action="store_true",
                    help="compare with the files in --out instead of writing them: exit 0 when "
                         "equal, 1 when not, 77 when the source packages are not installed")
    args = ap.parse_args()
    n64_xml, gba_xml = (os.path.join(args.mame, f) for f in ("n64.xml", "gba.xml"))
    if args.check and not all(map(os.path.exists, (args.mupen, n64_xml, gba_xml))):
        print("source databases not installed; nothing to compare")
        return 77

    report = Report()
    sections = read_mupen(args.mupen)
    n64, joined = n64_rows(sections, read_mame(n64_xml), report)
    n64 = n64_order(apply_quoted_n64(n64, joined, report))
    for row in n64:
        gbk_safe(row, ("title", "publisher", "alt_name", "serial", "year"), report,
                 "N64 characters GBK cannot hold, replaced by '?'")
    version, dat_roms = read_dat(args.dat)
    dumps = n64_dump_rows(dat_roms, sections, report)
    gba = gba_rows(read_mame(gba_xml), report)

    outputs = {
        "src/cart/n64/n64_cart_db.cpp": emit.n64_source(n64),
        "src/cart/n64/n64_good_dumps_data.cpp": emit.good_dumps_source(dumps),
        "src/cart/gba/gba_cart_db.cpp": emit.gba_source(gba),
        "data/cart_db_report.txt": report.text(counts_n64(n64) + counts_good(dumps, version) +
                                               counts_gba(gba)),
    }
    differ = []
    for name, text in outputs.items():
        path = os.path.join(args.out, name)
        if args.check:
            with open(path, encoding="utf-8", newline="\n") as f:
                committed = f.read()
            if committed != text:
                # The rows that differ, so a failing check shows the titles, sizes and saves.
                diff = difflib.unified_diff(committed.splitlines(), text.splitlines(),
                                            name, "generated", lineterm="", n=0)
                differ.append("\n".join(itertools.islice(diff, 40)))
        else:
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
    for diff in differ:
        print(diff)
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
