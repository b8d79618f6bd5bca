// NumPy's C interface for wrappers that make or read arrays. The function
// table is the one the module validated at start-up (import_numpy).
#pragma once

#include "pycorv/runtime.h"

#define PY_ARRAY_UNIQUE_SYMBOL PyCorv_ARRAY_API
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#ifndef PYCORV_NUMPY_TABLE_HERE
#define NO_IMPORT_ARRAY
#endif
#include <numpy/arrayobject.h>
