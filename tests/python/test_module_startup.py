"""Module start-up: the link variables, the exception class, the constants and
the method table with its docstrings."""

import _PyCorv
import PyCorv
import pytest

UINT64_MAX = 2**64 - 1
TEXT_CONSTANTS = {
    "__LINE_STR__": "242",
    "__LOCATION__": "..\\..\\include\\CorvGenApi\\GCUtilities.h(243)",
    "__WARN__": "..\\..\\include\\CorvGenApi\\GCUtilities.h(247) : WARNING : ",
    "__ERR__": "..\\..\\include\\CorvGenApi\\GCUtilities.h(248) : ERROR : ",
    "__TODO__": "..\\..\\include\\CorvGenApi\\GCUtilities.h(249) : TBD : ",
}


# ---- cvar ---------------------------------------------------------------------


def test_cvar_lists_its_variables_newest_first():
    cvar = _PyCorv.cvar
    assert str(cvar) == "(gcstring_npos, EVENT_TIMEOUT_INFINITE, EVENT_TIMEOUT_NONE)"
    assert repr(cvar) == "<Swig global variables>"
    assert type(cvar).__name__ == "swigvarlink"
    assert type(cvar).__doc__ == "Swig var link object"
    assert PyCorv.cvar is cvar


def test_cvar_reads():
    cvar = _PyCorv.cvar
    assert cvar.EVENT_TIMEOUT_NONE == 0
    assert cvar.EVENT_TIMEOUT_INFINITE == UINT64_MAX
    assert cvar.gcstring_npos == UINT64_MAX == _PyCorv.gcstring__npos()


@pytest.mark.parametrize("name", ["EVENT_TIMEOUT_NONE", "EVENT_TIMEOUT_INFINITE", "gcstring_npos"])
def test_cvar_variables_are_read_only(name):
    cvar = _PyCorv.cvar
    before = getattr(cvar, name)
    message = "Variable %s is read-only." % name
    with pytest.raises(AttributeError) as assigned:
        setattr(cvar, name, 5)
    with pytest.raises(AttributeError) as deleted:
        delattr(cvar, name)
    assert str(assigned.value) == str(deleted.value) == message
    assert getattr(cvar, name) == before


@pytest.mark.parametrize(
    "name", ["no_such_variable", "__class__", "__dict__", "EVENT_TIMEOUT_none"]
)
def test_cvar_unknown_names(name):
    message = "Unknown C global variable '%s'" % name
    with pytest.raises(AttributeError) as read:
        getattr(_PyCorv.cvar, name)
    with pytest.raises(AttributeError) as written:
        setattr(_PyCorv.cvar, name, 1)
    assert str(read.value) == str(written.value) == message


# ---- CorvexException ----------------------------------------------------------


def test_exception_class_shape():
    cls = _PyCorv.CorvexException
    assert cls.__bases__ == (Exception,)
    assert cls.__module__ == "_PyCorv" and cls.__name__ == "CorvexException"
    assert repr(cls) == "<class '_PyCorv.CorvexException'>"
    assert cls.__doc__ == (
        "Exception class for the PyCorv module. This class has these attributes: "
        "message, errorcode, fullmessage"
    )
    assert PyCorv.CorvexException is cls


def test_exception_attributes_start_empty(fresh_python):
    result = fresh_python(
        "import _PyCorv as m; E = m.CorvexException; "
        "print(repr((E.errorcode, E.message, E.fullmessage)))"
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout == "(0, '', '')\n"


# ---- constants ----------------------------------------------------------------


def test_constant_count_and_kinds():
    names = PyCorv._constant_names
    assert len(names) == len(set(names)) == 2031
    values = {name: getattr(_PyCorv, name) for name in names}
    texts = {name: value for name, value in values.items() if type(value) is str}
    assert texts == TEXT_CONSTANTS
    assert all(type(value) is int for name, value in values.items() if name not in texts)
    module_ints = {name for name, value in vars(_PyCorv).items() if type(value) is int}
    assert module_ints == set(names) - set(texts)


@pytest.mark.parametrize(
    "name, value",
    [
        ("CORVEX_ERR_SUCCESS", 0),
        ("CORVEX_ERR_TIMEOUT", -1011),
        ("GENICAM_ERR_TIMEOUT", -2007),
        ("GENICAM_ERR_BAD_ALLOCATION", -2010),
        ("CORVEX_ERR_CUSTOM_ID", -10000),
        ("FROM_FILE_EXT", -1),
        ("IMAGE_FILE_FORMAT_FORCE_32BITS", 2147483647),
        ("TIFFOption_JPEG", 8),
        ("LOG_LEVEL_OFF", -1),
        ("ACTION_COMMAND_STATUS_ERROR", 36863),
        ("AcquisitionMode_MultiFrame", 2),
        ("NUM_ACQUISITIONMODE", 3),
        ("PixelFormat_Mono8", 0),
        ("PixelFormat_GB12", 252),
        ("UNKNOWN_PIXELFORMAT", 253),
        ("NUM_PIXELFORMAT", 254),
        ("SerialPortParity_None", 0),
        ("Yes", 1),
        ("No", 0),
        ("_UndefinedVisibility", 99),
        ("xvAll", -1),
        ("_UndefinedEXMLValidation", 134217728),
        ("_Undefined", -1),
        ("USE_TEMP_CACHE_FILE", 1),
        ("StreamMode_MVA", 2),
        ("NUMSTREAMMODE", 3),
        ("GevCCP_EnumEntry_GevCCP_ControlAccess", 2),
        ("NUMTLTYPE", 7),
        ("ZELOX_CORVEX_VERSION_BUILD", 128),
        ("ImageUtilityHeatmap_HEATMAP_WHITE", 7),
        ("ImageUtilityPolarization_QUADRANT_I135", 3),
    ],
)
def test_constant_values(name, value):
    assert getattr(_PyCorv, name) == value
    assert getattr(PyCorv, name) == value


@pytest.mark.parametrize("name", ["NUM_STREAMMODE", "NUM_TLTYPE", "NUMACQUISITIONMODE"])
def test_count_constants_follow_their_family(name):
    assert not hasattr(_PyCorv, name)


def test_exception_class_is_installed_inside_the_constants():
    names = list(vars(_PyCorv))
    at = names.index("CorvexException")
    assert names[at - 1 : at + 2] == [
        "CCM_APPLICATION_MICROSCOPY",
        "CorvexException",
        "LUTSelector_LUT1",
    ]


# ---- method table -------------------------------------------------------------


def flat_functions():
    return {
        name: value
        for name, value in vars(_PyCorv).items()
        if type(value).__name__ == "builtin_function_or_method"
    }


def test_module_has_no_docstring():
    assert _PyCorv.__doc__ is None


def test_registration_entries_have_no_docstring():
    registrations = {name for name in flat_functions() if name.endswith("_swigregister")}
    proxies = {
        name
        for name, value in vars(PyCorv).items()
        if isinstance(value, type) and hasattr(value, "thisown")
    }
    assert {name[: -len("_swigregister")] for name in registrations} == proxies
    assert all(getattr(_PyCorv, name).__doc__ is None for name in registrations)
    assert _PyCorv.SWIG_PyInstanceMethod_New.__doc__ is None


def test_every_wrapper_has_a_signature_docstring():
    for name, function in flat_functions().items():
        if (
            name.endswith("_swigregister")
            or name.startswith("disown_")
            or name == "SWIG_PyInstanceMethod_New"
        ):
            continue
        doc = function.__doc__
        assert doc, name
        if not doc.startswith("\n"):
            # Only a single form without parameters and reference text is a bare line.
            assert "\n" not in doc and doc.startswith(name + "()"), name


@pytest.mark.parametrize(
    "function, doc",
    [
        (_PyCorv.GetGenICamCacheFolder, "GetGenICamCacheFolder() -> gcstring"),
        (_PyCorv.gcstring__npos, "gcstring__npos() -> size_t"),
        (
            _PyCorv.LibraryVersion_major_set,
            "\nLibraryVersion_major_set(self, major)\n\nParameters\n----------\n"
            "self: Corvex::LibraryVersion *\nmajor: unsigned int\n\n",
        ),
        (
            _PyCorv.Version_t_SubMinor_get,
            "\nVersion_t_SubMinor_get(self) -> uint16_t\n\nParameters\n----------\nself: Corvex::GenICam::Version_t *\n\n",
        ),
        (
            _PyCorv.gcstring_substr,
            "\nsubstr(offset=0, count=npos) -> gcstring\n\nParameters\n----------\noffset: size_t\ncount: size_t\n\n"
            "substr(offset) -> gcstring\n\nParameters\n----------\noffset: size_t\n\n"
            "gcstring_substr(self) -> gcstring\n\nParameters\n----------\nself: Corvex::GenICam::gcstring const *\n\n",
        ),
        (
            _PyCorv.new_gcstring,
            "\ngcstring() -> gcstring\n"
            "gcstring(pc) -> gcstring\n\nParameters\n----------\npc: char const *\n\n"
            "gcstring(pc, n) -> gcstring\n\nParameters\n----------\npc: char const *\nn: size_t\n\n"
            "gcstring(count, ch) -> gcstring\n\nParameters\n----------\ncount: size_t\nch: char\n\n"
            "new_gcstring(str) -> gcstring\n\nParameters\n----------\nstr: Corvex::GenICam::gcstring const &\n\n",
        ),
    ],
)
def test_docstring_format(function, doc):
    assert function.__doc__ == doc


def test_docstring_reference_text_follows_the_blocks():
    doc = _PyCorv.GetFiles.__doc__
    blocks = (
        "\nGetFiles(FileTemplate, DirectoriesOnly=False)\n\nParameters\n----------\n"
        "FileTemplate: Corvex::GenICam::gcstring const &\nDirectoriesOnly: bool const\n\n"
        "GetFiles(FileTemplate)\n\nParameters\n----------\nFileTemplate: Corvex::GenICam::gcstring const &\n\n"
    )
    reference = (
        "\nCorvex::GenICam::GetFiles(Corvex::GenICam::gcstring const &,"
        "Corvex::GenICam::gcstring_vector &,bool const)\n\n"
    )
    assert doc.startswith(blocks + reference)
    assert doc.endswith("\n") and not doc.endswith("\n\n")
    # A member with a result names its type on a line of its own first.
    assert (
        "\n\ngcstring\nCorvex::GenICam::UrlEncode(Corvex::GenICam::gcstring const &)\n\n"
        in _PyCorv.UrlEncode.__doc__
    )


def test_instance_method_maker_takes_exactly_one_argument():
    make = _PyCorv.SWIG_PyInstanceMethod_New
    method = make(len)
    assert type(method).__name__ == "instancemethod" and method.__func__ is len
    for args in [(), (len, len)]:
        with pytest.raises(TypeError):
            make(*args)


def test_registration_unpacks_one_argument():
    with pytest.raises(TypeError, match="^swigregister expected 1 argument, got 0$"):
        _PyCorv.LibraryVersion_swigregister()
