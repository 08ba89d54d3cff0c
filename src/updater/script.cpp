/*
 * Builds the text of the restart script, with paths quoted so that the shell takes each as one
 * word.
 */
#include "updater/script.hpp"

namespace updater {

std::string shell_quote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    // The text it's becomes 'it'\''s': close the quotes, add an escaped quote, open them again.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += "'";
  return out;
}

std::string update_script(uint32_t pid, std::string_view download, std::string_view exe,
                          std::string_view dir) {
  const std::string p = std::to_string(pid);
  const std::string from = shell_quote(download);
  const std::string to = shell_quote(exe);
  std::string s;
  s += "#!/bin/sh\n";
  // With these pauses TERM comes at about one second, KILL at two and the move at three.
  s += "sleep 1\n";
  s += "kill -TERM " + p + " 2>/dev/null\n";
  s += "sleep 1\n";
  s += "kill -KILL " + p + " 2>/dev/null\n";
  s += "sleep 1\n";
  s += "mv -f " + from + " " + to + "\n";
  s += "chmod +x " + to + "\n";
  s += "nohup " + to + " >/dev/null 2>&1 &\n";
  s += "rm -- \"$0\"\n";
  s += "rmdir -- " + shell_quote(dir) + " 2>/dev/null\n";
  return s;
}

}  // namespace updater
