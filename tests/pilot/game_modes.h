// The modes of the frame driver that the play tests and the soak follow.
#pragma once

namespace pilot {

constexpr int kTitleMode = 3;
constexpr int kContinueMode = 31;
constexpr int kEndingMode = 32;
inline int LoadingMode(int stage) { return 3 + stage; }  // the stage title while the stage loads
inline int PlayMode(int stage) { return 16 + stage; }

}  // namespace pilot
