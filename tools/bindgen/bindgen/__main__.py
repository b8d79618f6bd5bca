"""Command line: python -m bindgen --module _PyCorv --proxy PyCorv --out DIR
--py-out DIR --include-dir sdk/include [--units 4] [--no-numpy] decl files..."""

import argparse
import os
import sys

from .generate import depfile_text, generate, write_all
from .model import DeclError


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
    ap.add_argument(
        "--package",
        metavar="DIR",
        help="make the proxy a package in <py-out>/<proxy>; DIR holds its hand-written sources",
    )
    ap.add_argument("--depfile", help="write the files read, for the build tool, here")
    ap.add_argument("decls", nargs="+")
    args = ap.parse_args(argv)
    try:
        cpp, proxy, inputs = generate(
            args.module,
            args.proxy,
            args.decls,
            args.include_dir,
            args.units,
            args.no_numpy,
            out_dir=args.out,
            package_dir=args.package,
        )
    except DeclError as e:
        print("%s" % e, file=sys.stderr)
        return 1
    except (OSError, KeyError) as e:
        print("bindgen: error: %s" % e, file=sys.stderr)
        return 1
    py_out = os.path.join(args.py_out, args.proxy) if args.package else args.py_out
    write_all([(args.out, cpp), (py_out, proxy)])
    if args.depfile:
        target = os.path.join(args.out, "module.cpp")
        write_all(
            [
                (
                    os.path.dirname(args.depfile) or ".",
                    {os.path.basename(args.depfile): depfile_text(target, inputs)},
                )
            ]
        )
    return 0


if __name__ == "__main__":
    sys.exit(main())
