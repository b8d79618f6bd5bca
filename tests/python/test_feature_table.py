"""The feature table generator: what it writes from a table, and the tables it refuses."""

import importlib.util
import os
import subprocess
import sys

import pytest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
GENERATOR = os.path.join(ROOT, "sdk", "features", "generate.py")
TABLE = os.path.join(ROOT, "sdk", "features", "features.txt")

SMALL_TABLE = """\
# a comment, then a blank line

enums CameraDefs
enum ModeEnums Mode NUM_MODE: Off On   # trailing comment
enum FormatEnums Format NUM_FORMAT: Mono8 Mono16 =UNKNOWN_FORMAT

class Camera
Integer Width
Float Gain nowrap
Enumeration Mode ModeEnums
"""


def generate(tmp_path, table_text):
    table = tmp_path / "features.txt"
    table.write_text(table_text)
    return subprocess.run(
        [
            sys.executable,
            GENERATOR,
            str(table),
            "--include-dir",
            str(tmp_path / "include"),
            "--source-dir",
            str(tmp_path / "src"),
        ],
        capture_output=True,
        text=True,
    )


def test_writes_enumerations_members_and_entry_names(tmp_path):
    result = generate(tmp_path, SMALL_TABLE)
    assert result.returncode == 0, result.stderr
    header = (tmp_path / "include" / "Corvex" / "CameraDefs.h").read_text()
    # A fixed underlying type: any int read into one is a defined value.
    assert "enum ModeEnums : int\n{\n    Mode_Off,\n    Mode_On,\n    NUM_MODE\n};" in header
    # A verbatim member keeps its place and its spelling.
    assert "    Format_Mono16,\n    UNKNOWN_FORMAT,\n    NUM_FORMAT\n};" in header
    assert header.index("enum ModeEnums") < header.index("enum FormatEnums")

    members = (tmp_path / "include" / "Corvex" / "CameraFeatures.inc").read_text().splitlines()
    assert [line for line in members if not line.startswith("//")] == [
        'GenApi::IInteger& Width = m_features->Integer("Width");',
        'GenApi::IFloat& Gain = m_features->Float("Gain");',
        'GenApi::IEnumerationT<ModeEnums>& Mode = m_features->Enumeration<ModeEnums>("Mode", "ModeEnums");',
    ]

    names = (tmp_path / "src" / "EnumEntryNames.cpp").read_text()
    # The verbatim member is no entry of the node.
    assert '{"FormatEnums", {"Mono8", "Mono16"}},' in names
    assert '{"ModeEnums", {"Off", "On"}},' in names


@pytest.mark.parametrize(
    "line, message",
    [
        ("Integer Width bogus", "unknown flag bogus"),
        ("Enumeration Binning NoSuchEnums", "uses unknown enumeration NoSuchEnums"),
        ("Integer Width", "member listed twice"),
        ("Sideways Width", "unknown line kind 'Sideways'"),
        ("enum ModeEnums Mode NUM_MODE: Off", "enum outside an 'enums' section"),
        ("Enumeration Mode", "missing fields"),
    ],
)
def test_refuses_malformed_tables_naming_the_line(tmp_path, line, message):
    result = generate(tmp_path, SMALL_TABLE + line + "\n")
    assert result.returncode != 0
    assert message in result.stderr
    if "unknown enumeration" not in message:
        assert "features.txt:%d:" % (SMALL_TABLE.count("\n") + 1) in result.stderr
    assert not (tmp_path / "include").exists()


@pytest.mark.parametrize(
    "table_text, message",
    [
        (
            "enums CameraDefs\nenum ModeEnums Mode NUM_MODE: Off\nenum ModeEnums Mode NUM_MODE: On\n",
            "defined twice",
        ),
        ("enums CameraDefs\nenum ModeEnums Mode NUM_MODE:\n", "enumeration without entries"),
        ("class Camera\nInteger Width\nclass Camera\n", "class listed twice"),
    ],
)
def test_refuses_duplicate_and_empty_definitions(tmp_path, table_text, message):
    result = generate(tmp_path, table_text)
    assert result.returncode != 0
    assert message in result.stderr


def test_every_enumeration_has_entries_and_one_count_constant():
    """The SDK's own table: count constants and member names are unique across all enumerations."""
    loader = importlib.util.spec_from_file_location("feature_table_generator", GENERATOR)
    generator = importlib.util.module_from_spec(loader)
    loader.loader.exec_module(generator)
    headers, owners = generator.parse(TABLE)
    constants = [
        name
        for enums in headers.values()
        for enum in enums
        for name in [m for m, _ in enum.entries] + [enum.count]
    ]
    assert len(constants) == len(set(constants))
    assert set(owners) == {
        "Camera",
        "TransportLayerSystem",
        "TransportLayerInterface",
        "TransportLayerDevice",
        "TransportLayerStream",
    }
