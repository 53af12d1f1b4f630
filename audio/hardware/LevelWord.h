#pragma once

// The mixer's level word: the left level (percent) in the low byte, the right one in the next;
// the driver leaves anything it likes above the two.
namespace levelword {

// The word for `left` and `right`, each 0-100; larger values are the caller's to refuse.
inline int Of(int left, int right) { return right * 256 + left; }

// The left level of `word`; 0 for a word of 0 (a mixer that did not answer).
inline int Left(int word) { return word & 0xFF; }

// The right level of `word`; 0 for a word of 0 (a mixer that did not answer).
inline int Right(int word) { return (word >> 8) & 0xFF; }

// Both levels of `word` with whatever lies above them dropped.
inline unsigned short Levels(int word) { return static_cast<unsigned short>(word & 0xFFFF); }

}  // namespace levelword
