"""The columns of every data table, read from the row classes' texts headers (src/data/*Texts.h).

The headers are the one place where the column names live; this module only reads them and adds the CSV
type of each column (the classes check the types when a file loads).
"""
import os
import re

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SRC = os.path.join(ROOT, "src", "data")

# The texts header of each table's row class (tables 13, 19 and 55 keep plain rows).
HEADERS = {
    2: "Table02DataTexts.h", 4: "Table04DataTexts.h", 5: "Table05DataTexts.h", 6: "ProjectileDataTexts.h",
    7: "Table07DataTexts.h", 8: "CellRowsGroup1Texts.h", 10: "Table10DataTexts.h", 11: "CellRowsGroup1Texts.h",
    12: "Table12DataTexts.h", 14: "Table14DataTexts.h", 15: "Table15DataTexts.h", 16: "CharacterDataTexts.h",
    17: "Table17DataTexts.h", 18: "Table18DataTexts.h", 20: "Table20DataTexts.h", 21: "Table21DataTexts.h",
    22: "Table22DataTexts.h", 23: "Table23DataTexts.h", 25: "Table25DataTexts.h", 26: "CellRowsGroup1Texts.h",
    27: "Table27DataTexts.h", 28: "Table28DataTexts.h", 29: "Table29DataTexts.h", 30: "CellRowsGroup1Texts.h",
    36: "Table36DataTexts.h", 39: "Table39DataTexts.h", 40: "CellRowsGroup1Texts.h", 41: "Table41DataTexts.h",
    43: "Table43DataTexts.h", 44: "Table44DataTexts.h", 45: "Table45DataTexts.h", 46: "Table46DataTexts.h",
    47: "Table47DataTexts.h", 48: "Table48DataTexts.h", 49: "Table49DataTexts.h", 50: "Table50DataTexts.h",
    51: "Table51DataTexts.h", 52: "Table52DataTexts.h", 53: "Table53DataTexts.h", 54: "Table54DataTexts.h",
    56: "Table56DataTexts.h", 57: "CellRowsGroup2Texts.h", 58: "Table58DataTexts.h", 59: "Table59DataTexts.h",
    60: "CellRowsGroup2Texts.h", 61: "CellRowsGroup2Texts.h", 62: "Table62DataTexts.h", 63: "CellRowsGroup2Texts.h",
    64: "Table64DataTexts.h", 65: "Table65DataTexts.h", 66: "Table66DataTexts.h", 67: "CellRowsGroup2Texts.h",
    68: "Table68DataTexts.h", 69: "Table69DataTexts.h", 70: "Table70DataTexts.h", 71: "Table71DataTexts.h",
    72: "CellRowsGroup2Texts.h", 73: "Table73DataTexts.h", 74: "Table74DataTexts.h", 75: "Table75DataTexts.h",
    76: "Table76DataTexts.h",
}

TEXT, INT, BOOL, FLOAT = "String", "Int", "Boolean", "Float"
_TYPE_WORDS = {"Text": TEXT, "Int": INT, "Bool": BOOL, "Float": FLOAT,
               # columns a file may leave out (looked up without a report); the same CSV types
               "UncheckedText": TEXT, "UncheckedInt": INT, "UncheckedBool": BOOL}

_INT_NAME = re.compile(
    r"^(Int\d+(Ms)?|Percent\d*|Factor\d+|Hitpoints|KindValue|FlightParam|RepeatCount|Arc|KindCode|DelayTicks|"
    r"Amount\d?|PurchaseValue|Category|IconFrame|OptionalInt|Required|Param|Threshold|Value\d|Index|Id|Ordinal|"
    r"Order|Width|Height|Duration(Alt)?|Child(Speed|Scale|StartTime)|List\d+Value|Min\w+|Max\w+|Priority|"
    r"ExtraTime|BlockTime|VolumePercent|PlayCount|FadeSeconds|LengthSeconds|Reward\dType|Reward\dValue|"
    r"Reward\dExtra|Start|End|Percent|Time\d|Group[A-Z]Steps|BorderValue|Tint(Red|Green|Blue)|RotationStep)$")
_BOOL_NAME = re.compile(
    r"^(Flag\w*|SpecialFlag|ArcFlag|Enabled|Disabled|Optional|OptionalTrack|Loop|Looping|Escalate|Sequential|"
    r"Follow|TurnWithAnchor|ChildOrientation|EnabledAlt|SwapSides|GroupDigits|ReplaceMarkup|ShrinkToFit|SkipPreload)$")
# Columns whose names alone do not tell their type.
_OVERRIDES = {
    2: {"Purchasable": BOOL},
    5: {"SoftCap": BOOL},
    16: {"Kind": INT, "FootstepMs": INT, "FootOffset": INT, "ChargeTime": INT, "GrowthFlag": BOOL, "PairFlag1": BOOL,
         "PairFlag2": BOOL, "TintFlag": BOOL, "CustomTint": BOOL, "ShadowScaleX": FLOAT, "ShadowScaleY": FLOAT,
         "ShadowX": FLOAT, "ShadowY": FLOAT, "ShadowSkew": FLOAT, "BarHeight": INT, "BarStatusFlag": BOOL,
         "BarSize": INT, "SideMode": INT, "SideKind": INT, "SecondaryTarget": BOOL, "SightFlag1": BOOL,
         "SightFlag2": BOOL, "NoGadgetEffect": BOOL, "RunFactor": FLOAT,
         "ForcedLocomotion": BOOL, "SkinChoice": INT, "PlacementHeight": INT, "Highlight": INT,
         "AmmoDisplay": BOOL, "UpgradeMaximum": INT, "ColourAddRed": INT, "ColourAddGreen": INT,
         "ColourAddBlue": INT, "ColourMulRed": INT, "ColourMulGreen": INT, "ColourMulBlue": INT, "StatusGFlag": BOOL, "NoSetChangePoses": BOOL,
         "MuzzleOffset": INT, "RecoilDistance": INT, "MoveRule": INT},
    20: {"OneBarCharge": BOOL, "AttackLength": INT, "MustAim": BOOL},
    23: {"Kind": TEXT, "Step1": INT, "Step2": INT, "Step3": INT, "GadgetUses": INT, "GadgetFull": INT,
         "GadgetTargeting": INT, "GadgetRadius": INT, "GadgetValue": INT, "GadgetMode": INT,
         "GadgetAttackLength": INT, "Excluded": BOOL},
    24: {"AnimationFlags": INT},
    27: {"ModelCount": INT, "Sparkle": BOOL, "Cycling": BOOL, "BreakReaction": INT, "BreakPauseMs": INT,
         "AffectsNeighbours": BOOL},
    28: {"EventKind": INT, "FeatureKind": INT},
    29: {"TextureVariant": INT, "OwnedBadge": BOOL, "CompanionFlag": BOOL, "SharedView": BOOL, "Count1": INT},
    68: {"ColourRed": INT, "ColourGreen": INT, "ColourBlue": INT},
    47: {name: TEXT for name in ("MinimapPrefix", "MinimapCentre", "MinimapModeSymbol", "MinimapSideA", "MinimapSideB")},
    52: {"EventId": INT, "KindFlag": INT},
    53: {"EmoteSlot": INT, "EmoteDefault": BOOL},
    45: {"AmountThresholds": INT, "AmountFrames": INT},
}


def _type_of(table, name):
    if name in _OVERRIDES.get(table, {}):
        return _OVERRIDES[table][name]
    if _BOOL_NAME.match(name):
        return BOOL
    if _INT_NAME.match(name):
        return INT
    return TEXT


def header_path(name):
    """A header of the data library: the row classes' headers live in its rows/ folder."""
    direct = os.path.join(SRC, name)
    return direct if os.path.exists(direct) else os.path.join(SRC, "rows", name)


def _read(name):
    with open(header_path(name), encoding="utf-8") as f:
        return f.read()


def _macro_columns(text, table):
    """The columns of the X-list macro of one table (QL_TABLENN_COLUMNS or the only list of the file)."""
    macros = re.findall(r"#define (QL_\w+_COLUMNS)\(X\)((?:[^\n]*\\\n)*[^\n]*)", text)
    wanted = f"QL_TABLE{table:02d}_COLUMNS"
    chosen = [body for name, body in macros if name == wanted] or [body for _, body in macros]
    body = re.sub(r"/\*.*?\*/", "", chosen[0])
    typed = re.findall(r'X\((\w+),\s*"(\w+)",\s*(\w+)\)', body)
    if typed:
        return [(n, _TYPE_WORDS[t]) for _, n, t in typed]
    names = re.findall(r'X\((\w+),\s*(?:"(\w+)"|(::ql::data_texts::kTextKeyColumnName))\)', body)
    return [(n or "TextKey", _type_of(table, n or "TextKey")) for _, n, _key in names]


def _table24():
    text = _read("Table24DataTexts.h")
    names = re.findall(r'inline constexpr const char k(\w+)\[\] = "(\w+)";', text)
    wanted = ["File", "Start", "End", "Int3", "Percent", "Time1", "Time2", "Time3", "Flag1", "Markers", "AnimationFlags"]
    found = {key: value for key, value in names}
    return [(found[k], _type_of(24, found[k])) for k in wanted]


def _language_table():
    texts = _read("LanguageSettingsTexts.h")
    loader = _read("Table01Data.cpp")
    cols = []
    for key in ["TextFile", "Text1", "Enabled", "EnabledAlt", "Flag1", "Flag2", "Flag3", "SwapSides",
                "GroupDigits", "ReplaceMarkup", "ShrinkToFit", "SkipPreload", "FontName", "FileFontName",
                "FontFile", "Text2", "Text3", "Int1", "LinkedLanguages"]:
        value = re.search(r'k%sColumn\[\] = "(\w+)";' % key, texts).group(1)
        cols.append((value, _type_of(1, value)))
    links = re.search(r"kLinkUrlColumns\[5\] = \{([^}]*)\}", texts).group(1)
    urls = re.findall(r'"(\w+)"', links)
    suffix = re.search(r'kAltColumnSuffix\[\] = "(\w+)";', texts).group(1)
    cols += [(u, TEXT) for u in urls] + [(u + suffix, TEXT) for u in urls]
    cols.append((re.search(r'kLinkUrl6Column\[\] = "(\w+)";', texts).group(1), TEXT))
    cols.append((re.search(r'kLinkUrl6AltColumn\[\] = "(\w+)";', texts).group(1), TEXT))
    cols.append((re.search(r'kWebPageColumn\[\] = "(\w+)";', texts).group(1), TEXT))
    for key in ["SupportFaqLink", "SupportContactLink", "HelpLink", "SupportLanguage"]:
        cols.append((re.search(r'k%sColumn\[\] = "(\w+)";' % key, texts).group(1), TEXT))
    cols.append((re.search(r'kHelpPageOffColumn\[\] = "(\w+)";', texts).group(1), BOOL))
    cols.append((re.search(r'kKeptTextFallbackColumn\[\] = "(\w+)";', texts).group(1), BOOL))
    for name, is_bool in re.findall(r'\{"(\w+)", (true|false)\}', loader):
        cols.append((name, BOOL if is_bool == "true" else TEXT))
    return cols


def _settings_table():
    texts = _read("LanguageSettingsTexts.h")
    cols = []
    for key, kind in [("BoolValue", BOOL), ("IntValue", INT), ("TextValue", TEXT), ("IntValues", INT),
                      ("IntValues2", INT), ("TextValues", TEXT), ("TextValues2", TEXT),
                      ("IntKeys", INT)]:
        cols.append((re.search(r'k%sColumn\[\] = "(\w+)";' % key, texts).group(1), kind))
    return cols


def columns(table):
    """[(name, type)] of a table's own columns, column 0 (the row name) not included."""
    if table == 1:
        return _language_table()
    if table in (3, 9):
        return _settings_table()
    if table == 24:
        return _table24()
    if table in HEADERS:
        return _macro_columns(_read(HEADERS[table]), table)
    return []


def text_constant(header, name):
    """A string constant `name` of a texts header."""
    return re.search(r'%s\[\] = "([^"]*)";' % name, _read(header)).group(1)


def keyword_words(header, array):
    """The words of a KeywordEntry array, in order."""
    body = re.search(r"%s\[\] = \{(.*?)\};" % array, _read(header), re.S).group(1)
    return re.findall(r'\{"?(\w+)"?,\s*(-?\w+)\}', body)


# The 68 table indices that have a data file (data/tableNN.csv).
TABLE_IDS = [n for n in range(1, 77) if n not in (31, 32, 33, 34, 35, 37, 38, 42)]
