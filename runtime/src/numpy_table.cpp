// Defines the NumPy function-table slot that pycorv/numpy.h users share.
#define PYCORV_NUMPY_TABLE_HERE
#include "pycorv/numpy.h"

namespace pycorv::rt {

void set_numpy_table(void** api) {
  PyCorv_ARRAY_API = api;
}

}  // namespace pycorv::rt
