#pragma once

// Positions of the buttons of the operator's yes/no questions ("Yes", "No", "Cancel").
inline constexpr int yesButton = 0;
inline constexpr int noButton = 1;
inline constexpr int cancelButton = 2;
