"""Command line: python -m bindgen --module _PyCorv --proxy PyCorv --out DIR
--include-dir sdk/include [--units 4] [--no-numpy] decl files..."""

import argparse
import os
import sys

from . import build, emit_cpp, emit_py, model, parse


def main(argv=None):
    ap = argparse.ArgumentParser(prog="bindgen")
    ap.add_argument("--module", required=True, help="extension module name, e.g. _PyCorv")
    ap.add_argument("--proxy", required=True, help="proxy module name, e.g. PyCorv")
    ap.add_argument("--out", required=True, help="folder for the generated C++ sources")
    ap.add_argument("--py-out", required=True, help="folder for the proxy module and stubs")
    ap.add_argument(
        "--include-dir", action="append", default=[], help="SDK include folder (for enumerations)"
    )
    ap.add_argument("--units", type=int, default=4, help="number of wrapper translation units")
    ap.add_argument("--no-numpy", action="store_true", help="skip the NumPy import at start-up")
    ap.add_argument("decls", nargs="+")
    args = ap.parse_args(argv)

    module = model.Module(args.module)
    module.include_dirs = args.include_dir
    try:
        for path in args.decls:
            parse.parse_file(path, module)
        builder = build.Builder(module).run()
        options = {"no_numpy": args.no_numpy, "include_dirs": args.include_dir}
        emitter = emit_cpp.CppEmitter(builder, args.module, options)
        emitter.write(args.out, args.units)
        py = emit_py.PyEmitter(builder, args.proxy, args.module, args.include_dir)
        os.makedirs(args.py_out, exist_ok=True)
        emit_cpp.write_if_changed(os.path.join(args.py_out, args.proxy + ".py"), py.proxy())
        emit_cpp.write_if_changed(os.path.join(args.py_out, args.proxy + ".pyi"), py.stubs())
    except (parse.DeclError, ValueError, KeyError, FileNotFoundError) as e:
        print("bindgen: error: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
