// A feature bag as text, for Python programs that have no C++ streams: the
// same human-readable format the bag's stream operators write and read.
#pragma once

#include <sstream>
#include <string>

#include "Corvex/GenApi/FeatureBag.h"

namespace pycorv::genapi {

inline std::string feature_bag_text(const Corvex::GenApi::CFeatureBag& bag) {
  std::ostringstream out;
  out << bag;
  return out.str();
}

inline void load_feature_bag_text(Corvex::GenApi::CFeatureBag& bag, const std::string& text) {
  std::istringstream in(text);
  in >> bag;
}

}  // namespace pycorv::genapi
