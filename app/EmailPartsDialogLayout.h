#pragma once
// The layout of the window that asks how the parts of a split archive are sent
// by e-mail: the parts' names in a text view, the question, and a choice of
// one mail for all parts or one mail per part. A dialog build callback: it
// makes the controls at points from the origin (x, y) and, when asked, the
// help, Cancel and OK buttons.

#include <cstdint>

class LWindow;

inline constexpr std::int32_t kEmailPartsTextId = 102;
inline constexpr std::int32_t kEmailPartsQuestionId = 104;
inline constexpr std::int32_t kEmailPartsGroupId = 106;
inline constexpr std::int32_t kEmailPartsTogetherId = 107;
inline constexpr std::int32_t kEmailPartsOnePerPartId = 108;

inline constexpr const char* kEmailPartsQuestion = "How do you want to send the archive's parts?";
inline constexpr const char* kEmailPartsGroupTitle = "Email Parts";
inline constexpr const char* kEmailPartsTogether = "Send all parts together";
inline constexpr const char* kEmailPartsOnePerPart = "Send one email for every part";

void EmailPartsDialogLayout(LWindow* window, std::int32_t x, std::int32_t y, bool withButtons);
