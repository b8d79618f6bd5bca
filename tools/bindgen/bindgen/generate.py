"""One generator run: declaration files in, every output file's text out.
Nothing is written until the whole run succeeded."""

import os

from . import build, emit_cpp, emit_py, model, parse


def generate(
    module_name, proxy_name, decl_paths, include_dirs=(), units=4, no_numpy=False, out_dir="."
):
    """Returns ({C++ file name: text}, {proxy file name: text}, [files read]);
    raises DeclError (or OSError for a missing file) on a mistake."""
    module = model.Module(module_name)
    module.include_dirs = list(include_dirs)
    for path in decl_paths:
        parse.parse_file(path, module)
    builder = build.Builder(module).run()
    options = {"no_numpy": no_numpy, "include_dirs": list(include_dirs), "out_dir": out_dir}
    cpp = emit_cpp.CppEmitter(builder, module_name, options).files(units)
    py = emit_py.PyEmitter(builder, proxy_name, module_name, list(include_dirs))
    proxy = {proxy_name + ".py": py.proxy(), proxy_name + ".pyi": py.stubs()}
    return cpp, proxy, list(decl_paths) + module.inputs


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
