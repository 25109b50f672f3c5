#pragma once

// Message-box types and answers of the warning sink (VObj::MessageBox), as
// the shell's questions use them.
inline constexpr int MessageBoxYesNo = 0x4;
inline constexpr int MessageBoxIconQuestion = 0x20;
inline constexpr int MessageBoxAnswerYes = 6;
