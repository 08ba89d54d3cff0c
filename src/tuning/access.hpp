#pragma once
// The access code of the Tuning page. It is an installation setting, never part of the source:
// the first line of the file "tuning-code" beside the executable, else the value the build was
// configured with (-DZARVI_TUNING_CODE=...). Without either, no text is the code. The code is
// compared in constant time and never logged, returned or shown.
#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace tuning {

// The installation's code: "tuning-code" beside the running executable (its first line, without
// the line end), else the configured value; none when neither is set or the file is empty.
std::optional<std::string> installed_access_code();

// The longest typed text that is compared at all; the code has 12 characters.
inline constexpr size_t kMaxTypedCode = 256;

// True exactly when `typed` equals the code byte for byte. The time taken does not depend on
// where the texts differ. A text longer than kMaxTypedCode is refused without being hashed.
bool access_code_matches(const std::optional<std::string>& code, std::string_view typed);

// The process-wide lock of the tuning commands: shut until a check of the right code succeeds,
// then open for the rest of the process.
class AccessGate {
 public:
  explicit AccessGate(std::optional<std::string> code) : code_(std::move(code)) {}
  // Compares and, on a match, opens the gate.
  bool check(std::string_view typed);
  bool unlocked() const { return unlocked_.load(std::memory_order_acquire); }

 private:
  const std::optional<std::string> code_;
  std::atomic<bool> unlocked_{false};
};

}  // namespace tuning
