// Failures that come back again and again (a screen tried in every frame, an effect played with
// every shot) are shown to the player once: this remembers which messages were shown.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CShownOnce {
 public:
  // True the first time a message is met since the last Clear, and then it is remembered. The
  // list holds the few distinct messages of a run; past its bound every further one counts as
  // new, so nothing is ever hidden for want of room.
  bool First(const char* message);
  void Clear() { m_Shown.clear(); }

 private:
  static constexpr std::size_t kMaxKept = 64;
  std::vector<std::string> m_Shown;
};
