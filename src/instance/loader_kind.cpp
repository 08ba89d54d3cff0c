#include "instance/loader_kind.hpp"

#include <string_view>
#include <vector>

namespace {
const std::vector<std::string_view> kLoaderNames = {"vanilla", "fabric", "forge", "quilt",
                                                    "neoforge"};
}  // namespace

const char* loader_name(Loader l) {
  return kLoaderNames[static_cast<size_t>(l)].data();
}

namespace json {

Result<Loader> Reader<Loader>::read(const Value& v) {
  return static_cast<Loader>(TRY(read_variant(v, kLoaderNames)));
}

std::string Describe<Loader>::type(Schema&) {
  return Schema::choice(kLoaderNames);
}

}  // namespace json
