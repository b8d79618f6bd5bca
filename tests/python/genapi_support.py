"""Node maps for the GenApi suites: a small bench description of our own, the
third-party description files, and the texts the wrappers report."""

import os

import _PyCorv
import PyCorv

# Third-party device descriptions kept in the repository (see tests/data/genicam/README.md).
GENICAM_DIR = os.path.join(os.path.dirname(__file__), os.pardir, "data", "genicam", "aravis")

# One node of every kind, register-backed where it matters, over the port
# "Device" (addresses 0x00-0x47 of the connected memory).
BENCH_XML = """<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="Bench" VendorName="PyCorv" ToolTip="A bench device" StandardNameSpace="None"
    SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0"
    MajorVersion="3" MinorVersion="2" SubMinorVersion="1"
    ProductGuid="00000000-0000-0000-0000-0000000000aa" VersionGuid="00000000-0000-0000-0000-0000000000bb"
    xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Category Name="Root" NameSpace="Standard">
    <pFeature>Gain</pFeature><pFeature>Exposure</pFeature><pFeature>Flag</pFeature><pFeature>Label</pFeature>
    <pFeature>Mode</pFeature><pFeature>Start</pFeature><pFeature>Blob</pFeature><pFeature>Empty</pFeature>
  </Category>
  <Category Name="Empty" NameSpace="Standard"/>
  <Integer Name="Gain" NameSpace="Standard">
    <ToolTip>Gain tip</ToolTip><Description>Gain description</Description><DisplayName>Gain display</DisplayName>
    <Visibility>Expert</Visibility><pSelected>Boost</pSelected>
    <Value>4</Value><Min>0</Min><Max>20</Max><Inc>2</Inc><Unit>dB</Unit><Representation>Linear</Representation>
  </Integer>
  <Integer Name="Boost"><Value>0</Value></Integer>
  <Float Name="Exposure" NameSpace="Standard">
    <pCastAlias>ExposureRaw</pCastAlias><Value>1.5</Value><Min>0.0</Min><Max>100.0</Max><Unit>ms</Unit>
  </Float>
  <Integer Name="ExposureRaw"><Value>1500</Value></Integer>
  <Float Name="Ratio"><pCastAlias>Mode</pCastAlias><Value>0.5</Value></Float>
  <Boolean Name="Flag"><pValue>FlagValue</pValue><OnValue>7</OnValue><OffValue>3</OffValue></Boolean>
  <Integer Name="FlagValue"><Value>7</Value></Integer>
  <String Name="Label"><Value>bench</Value></String>
  <Enumeration Name="Mode" NameSpace="Standard">
    <EnumEntry Name="Off"><Value>0</Value></EnumEntry>
    <EnumEntry Name="On"><Value>1</Value></EnumEntry>
    <EnumEntry Name="Hidden"><pIsAvailable>Zero</pIsAvailable><Value>2</Value></EnumEntry>
    <Value>0</Value>
  </Enumeration>
  <Integer Name="Zero"><Value>0</Value></Integer>
  <Command Name="Start"><pValue>StartRegister</pValue><CommandValue>1</CommandValue></Command>
  <IntReg Name="StartRegister"><Address>0x40</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Cachable>NoCache</Cachable><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>
  <IntReg Name="Width"><Address>0x00</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Cachable>NoCache</Cachable><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>
  <IntReg Name="Height"><Address>0x04</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Cachable>WriteThrough</Cachable><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>
  <StringReg Name="Name"><Address>0x10</Address><Length>8</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Cachable>NoCache</Cachable></StringReg>
  <FloatReg Name="Temperature"><Address>0x20</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Cachable>NoCache</Cachable><Endianess>LittleEndian</Endianess></FloatReg>
  <Register Name="Blob"><Address>0x30</Address><Length>8</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Cachable>NoCache</Cachable></Register>
  <Port Name="Device" NameSpace="Standard"/>
</RegisterDescription>
"""

# The node pointer class that reaches each principal interface.
POINTERS = {
    "IInteger": PyCorv.CIntegerPtr,
    "IFloat": PyCorv.CFloatPtr,
    "IString": PyCorv.CStringPtr,
    "IBoolean": PyCorv.CBooleanPtr,
    "ICommand": PyCorv.CCommandPtr,
    "IEnumeration": PyCorv.CEnumerationPtr,
    "IEnumEntry": PyCorv.CEnumEntryPtr,
    "IRegister": PyCorv.CRegisterPtr,
    "ICategory": PyCorv.CCategoryPtr,
    "IValue": PyCorv.CValuePtr,
    "INode": PyCorv.CNodePtr,
    "ISelector": PyCorv.CSelectorPtr,
    "IBase": PyCorv.CBasePtr,
}


class Device:
    """A NodeMap with its register memory."""

    def __init__(self, xml=None, path=None, memory=None):
        self.map = PyCorv.NodeMap()
        if xml is not None:
            self.map.LoadXMLFromString(xml)
        else:
            self.map.LoadXMLFromFile(PyCorv.gcstring(path))
        self.memory = bytearray(0x100) if memory is None else memory
        assert self.map.Connect(self.memory) is True

    def node(self, name):
        found = self.map.GetNode(name)
        assert found is not None, name
        return found

    def iface(self, name, kind=None):
        """The node as an object of `kind`, its principal interface by default."""
        node = self.node(name)
        return POINTERS[kind or _PyCorv.GetInterfaceName(node)](node).__deref__()


def genicam_path(name):
    path = os.path.join(GENICAM_DIR, name)
    assert os.path.exists(path), "GenICam description %s is missing from the repository" % path
    return path


def overload_message(name, *prototypes):
    return (
        "Wrong number or type of arguments for overloaded function '%s'.\n  Possible C/C++ prototypes are:\n"
        % name
        + "".join("    %s\n" % p for p in prototypes)
    )
