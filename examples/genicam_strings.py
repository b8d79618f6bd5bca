"""A first tour of PyCorv: the SDK's version, GenICam strings and utility
functions, and what an SDK error looks like from Python.

Run it with ./scripts/demo.sh (which builds what is missing first).
"""

import os
import tempfile

import PyCorv


def main():
    print(
        "Corvex SDK %d.%d.%d.%d"
        % (
            PyCorv.ZELOX_CORVEX_VERSION_MAJOR,
            PyCorv.ZELOX_CORVEX_VERSION_MINOR,
            PyCorv.ZELOX_CORVEX_VERSION_TYPE,
            PyCorv.ZELOX_CORVEX_VERSION_BUILD,
        )
    )

    # GenICam strings: most calls take and return plain str; gcstring objects
    # exist for the calls that fill a string in place.
    name = PyCorv.gcstring("ExposureTime")
    print(
        "gcstring %r has %d characters; 'Time' starts at %d"
        % (name.c_str(), name.size(), name.find("Time"))
    )
    content = PyCorv.gcstring()
    found = PyCorv.GetValueOfEnvironmentVariable("HOME", content)
    print("HOME is set: %s, value %s" % (found, content))

    # Utility functions of the GenICam layer.
    print("Tokenize:", PyCorv.Tokenize("Width,Height,PixelFormat", ","))
    print("UrlEncode:", PyCorv.UrlEncode("local:Camera File.xml;0;1000"))
    with tempfile.TemporaryDirectory() as folder:
        for file_name in ("a.xml", "b.xml", "notes.txt"):
            open(os.path.join(folder, file_name), "w").close()
        print("GetFiles *.xml:", PyCorv.GetFiles(os.path.join(folder, "*.xml")))

    # Access modes by name and back.
    print("Access mode RW is called", PyCorv.EAccessModeClass.ToString(PyCorv.RW))

    # SDK failures arrive as CorvexException with the SDK's error code.
    try:
        name.substr(100)
    except PyCorv.CorvexException as error:
        print("SDK error %d: %s" % (error.errorcode, error.message))


if __name__ == "__main__":
    main()
