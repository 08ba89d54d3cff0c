#pragma once
// One download at a time per target path, process-wide: `hold` waits until no other holder has
// the path and keeps it until the returned guard ends.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace versions::install {

class TargetLocks {
 public:
  static TargetLocks& global();

  class Held {
   public:
    Held(TargetLocks* owner, std::string key) : owner_(owner), key_(std::move(key)) {}
    Held(Held&& o) noexcept : owner_(std::exchange(o.owner_, nullptr)), key_(std::move(o.key_)) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
      if (owner_) owner_->release(key_);
    }

   private:
    TargetLocks* owner_;
    std::string key_;
  };

  Held hold(const std::filesystem::path& target);

 private:
  void release(const std::string& key);

  std::mutex mu_;
  std::condition_variable cv_;
  std::set<std::string> held_;
};

}  // namespace versions::install
