"""One generator run: declaration files in, every output file's text out.
Nothing is written until the whole run succeeded."""

import os

from . import build, emit_cpp, emit_py, model, parse


def generate(
    module_name,
    proxy_name,
    decl_paths,
    include_dirs=(),
    units=4,
    no_numpy=False,
    out_dir=".",
    package_dir=None,
):
    """Returns ({C++ file name: text}, {proxy file name: text}, [files read]);
    raises DeclError (or OSError for a missing file) on a mistake. With a
    package folder (its hand-written sources) the proxy is a package:
    `__init__.py`, `__init__.pyi` and `py.typed`, for the folder <proxy>."""
    module = model.Module(module_name)
    module.include_dirs = list(include_dirs)
    for path in decl_paths:
        parse.parse_file(path, module)
    builder = build.Builder(module).run()
    options = {"no_numpy": no_numpy, "include_dirs": list(include_dirs), "out_dir": out_dir}
    cpp = emit_cpp.CppEmitter(builder, module_name, options).files(units)
    py = emit_py.PyEmitter(builder, proxy_name, module_name, list(include_dirs), package_dir)
    if package_dir is not None:
        proxy = {"__init__.py": py.proxy(), "__init__.pyi": py.stubs(), "py.typed": ""}
    else:
        proxy = {proxy_name + ".py": py.proxy(), proxy_name + ".pyi": py.stubs()}
    inputs = list(decl_paths) + module.inputs
    if package_dir is not None and os.path.exists(os.path.join(package_dir, "_additions.py")):
        inputs.append(os.path.join(package_dir, "_additions.py"))  # its classes shape the proxy
    return cpp, proxy, inputs


def depfile_text(target, inputs):
    """A make-style dependency line: the build reruns the generator when any input changes."""

    def escape(path):
        return os.path.abspath(path).replace(" ", "\\ ")

    return "%s: %s\n" % (escape(target), " ".join(escape(p) for p in inputs))


def write_all(outputs):
    """Writes [(folder, {name: text})], leaving files whose text is unchanged
    alone (so the build does not recompile them)."""
    for folder, files in outputs:
        os.makedirs(folder, exist_ok=True)
        for name, text in files.items():
            write_if_changed(os.path.join(folder, name), text)


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
