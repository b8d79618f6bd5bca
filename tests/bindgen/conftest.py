"""The generator's own tests run on declarations alone: no build needed."""

import os
import sys

TOOL_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "tools", "bindgen"))
if TOOL_DIR not in sys.path:
    sys.path.insert(0, TOOL_DIR)
