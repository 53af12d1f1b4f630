#pragma once
#include <optional>
#include <string>
#include <vector>

// How the operator sees a prompt's choices: numbered from 1, as shell menus and installers
// number them, so that the count of beeps heard is the number typed. The component's buttons
// count from 0; these functions translate between the two.

// The prompt's lines: "? message", then "    N) choice" for each choice.
std::vector<std::string> MenuLines(const std::string& message, const std::vector<std::string>& choices);
// The cue the answer is typed after: "answer (Enter = 1): " for one choice, "answer (1-N): ".
std::string MenuCue(const std::vector<std::string>& choices);
// The button of a typed menu number or of a choice's text in any letter case, of y or n for the
// choices "Yes" and "No", and of an empty line when there is one choice only; none for anything
// else (an empty line among several choices, a number outside the menu, another word).
std::optional<int> ButtonOfTyped(const std::string& text, const std::vector<std::string>& choices);
// What to type, said after an answer that is no choice: Enter for a prompt of one choice, else
// the menu's numbers, the choices' texts and, for a yes/no question, y or n.
std::string MenuHint(const std::vector<std::string>& choices);
// The button of a menu number given as a number (1 is the first choice); none outside the menu.
std::optional<int> ButtonOfNumber(int number, const std::vector<std::string>& choices);
// "N (choice)" for a button, as the answer is echoed; `button` must be one of the choices.
std::string MenuEcho(int button, const std::vector<std::string>& choices);
