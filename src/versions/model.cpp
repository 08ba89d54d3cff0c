#include "versions/model.hpp"

namespace json {

using namespace versions;

Result<Arguments> Reader<Arguments>::read(const Value& v) {
  Arguments a;
  Record r(v, "struct Arguments", 2);
  r.def("game", a.game, std::vector<Value>{}).def("jvm", a.jvm, std::vector<Value>{});
  TRY_VOID(r.done());
  return a;
}

Result<Download> Reader<Download>::read(const Value& v) {
  Download d;
  Record r(v, "struct Download", 3);
  r.req("url", d.url).req("sha1", d.sha1).req("size", d.size);
  TRY_VOID(r.done());
  return d;
}

Result<Downloads> Reader<Downloads>::read(const Value& v) {
  Downloads d;
  Record r(v, "struct Downloads", 1);
  r.req("client", d.client);
  TRY_VOID(r.done());
  return d;
}

Result<Artifact> Reader<Artifact>::read(const Value& v) {
  Artifact a;
  Record r(v, "struct Artifact", 4);
  r.req("path", a.path).req("url", a.url).req("sha1", a.sha1).req("size", a.size);
  TRY_VOID(r.done());
  return a;
}

Result<LibraryDownloads> Reader<LibraryDownloads>::read(const Value& v) {
  LibraryDownloads d;
  Record r(v, "struct LibraryDownloads", 2);
  r.opt("artifact", d.artifact).opt("classifiers", d.classifiers);
  TRY_VOID(r.done());
  return d;
}

Result<RuleOs> Reader<RuleOs>::read(const Value& v) {
  RuleOs os;
  Record r(v, "struct RuleOs", 3);
  r.opt("name", os.name).opt("arch", os.arch).opt("version", os.version);
  TRY_VOID(r.done());
  return os;
}

Result<Rule> Reader<Rule>::read(const Value& v) {
  Rule rule;
  Record r(v, "struct Rule", 2);
  r.req("action", rule.action).opt("os", rule.os);
  TRY_VOID(r.done());
  return rule;
}

Result<Library> Reader<Library>::read(const Value& v) {
  Library l;
  Record r(v, "struct Library", 4);
  r.req("name", l.name)
      .opt("downloads", l.downloads)
      .opt("rules", l.rules)
      .opt("natives", l.natives);
  TRY_VOID(r.done());
  return l;
}

Result<AssetIndexRef> Reader<AssetIndexRef>::read(const Value& v) {
  AssetIndexRef a;
  Record r(v, "struct AssetIndexRef", 5);
  r.req("id", a.id)
      .req("url", a.url)
      .req("sha1", a.sha1)
      .req("size", a.size)
      .req("totalSize", a.total_size);
  TRY_VOID(r.done());
  return a;
}

Result<JavaVersionRef> Reader<JavaVersionRef>::read(const Value& v) {
  JavaVersionRef j;
  Record r(v, "struct JavaVersionRef", 2);
  r.req("component", j.component).req("majorVersion", j.major_version);
  TRY_VOID(r.done());
  return j;
}

Result<VersionMeta> Reader<VersionMeta>::read(const Value& v) {
  VersionMeta m;
  Record r(v, "struct VersionMeta", 10);
  r.req("id", m.id)
      .req("mainClass", m.main_class)
      .opt("minecraftArguments", m.minecraft_arguments)
      .opt("arguments", m.arguments)
      .req("downloads", m.downloads)
      .req("libraries", m.libraries)
      .req("assetIndex", m.asset_index)
      .opt("assets", m.assets)
      .opt("javaVersion", m.java_version)
      .req("type", m.type);
  TRY_VOID(r.done());
  return m;
}

Result<AssetIndex> Reader<AssetIndex>::read(const Value& v) {
  AssetIndex a;
  Record r(v, "struct AssetIndex", 1);
  r.req("objects", a.objects);
  TRY_VOID(r.done());
  // The entries are converted later, one at a time, and their errors carry no position.
  for (auto& [name, value] : a.objects) clear_positions(value);
  return a;
}

Result<AssetObject> Reader<AssetObject>::read(const Value& v) {
  AssetObject o;
  Record r(v, "struct AssetObject", 2);
  r.req("hash", o.hash).req("size", o.size);
  TRY_VOID(r.done());
  return o;
}

}  // namespace json

namespace versions {

Result<AssetObject> AssetObject::from_value(json::Value v) {
  json::clear_positions(v);
  return json::read<AssetObject>(v);
}

Result<VersionMeta> read_version_meta(std::string_view bytes) {
  return json::from_document<VersionMeta>(bytes);
}

Result<AssetIndex> read_asset_index(std::string_view bytes) {
  return json::from_document<AssetIndex>(bytes);
}

}  // namespace versions
