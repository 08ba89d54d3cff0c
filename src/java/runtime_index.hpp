#pragma once
// Where Mojang's Java runtime index lives below the `java_runtime_index` base address.
namespace java {

inline constexpr const char* kRuntimeIndexPath =
    "/v1/products/java-runtime/2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json";

}  // namespace java
