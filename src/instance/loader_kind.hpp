#pragma once
// The mod loaders an instance can run on, with their names in stored files and on the wire.
#include "core/json.hpp"
#include "core/json_schema.hpp"

enum class Loader { Vanilla, Fabric, Forge, Quilt, NeoForge };
// "vanilla", "fabric", "forge", "quilt" or "neoforge".
const char* loader_name(Loader l);

namespace json {
template <>
struct Reader<Loader> {
  static Result<Loader> read(const Value& v);
};
template <>
struct Writer<Loader> {
  static Out write(Loader l) { return Out(loader_name(l)); }
};
template <>
struct Describe<Loader> {
  static std::string type(Schema&);
};
}  // namespace json
