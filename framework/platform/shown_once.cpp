/*
 * Compares each message by its text with those kept and stores new ones while room remains.
 */
#include "framework/platform/shown_once.h"

#include <algorithm>

bool CShownOnce::First(const char* message) {
  if (std::find(m_Shown.begin(), m_Shown.end(), message) != m_Shown.end()) return false;
  // Once 64 texts are kept, new ones are reported as first but not stored, so they come back true
  // every time.
  if (m_Shown.size() < kMaxKept) m_Shown.emplace_back(message);
  return true;
}
