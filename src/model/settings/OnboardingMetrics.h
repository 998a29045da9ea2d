#pragma once

// The sizes of the first-run window, in points.
namespace OnboardingMetrics {

inline constexpr int width = 580;
inline constexpr int height = 560;

// The header: the icon (welcome step only), the title and the subtitle, this far apart; padded
// above (more on the welcome step) and at the sides.
inline constexpr int headerSpacing = 12;
inline constexpr int headerTopWelcome = 32;
inline constexpr int headerTop = 24;
inline constexpr int headerPaddingX = 20;
inline constexpr int iconSide = 72;
inline constexpr int subtitleWidth = 440;

// The welcome step's notes: a symbol in its column, a title over a text, padded on a rounded
// plate.
inline constexpr int notesSpacing = 12;
inline constexpr int notesPaddingX = 24;
inline constexpr int noteSpacing = 12;
inline constexpr int noteSymbolColumn = 28;
inline constexpr int noteLineSpacing = 2;
inline constexpr int notePadding = 12;
inline constexpr double noteRadius = 10;

// The layout step: a row of seven buttons, each a drawing in a padded frame; the caption and
// warning under it, no wider than this.
inline constexpr int layoutsSpacing = 16;
inline constexpr int layoutsTop = 20;
inline constexpr int layoutsPaddingX = 20;
inline constexpr int layoutButtonSpacing = 6;
inline constexpr int layoutDiagramWidth = 56;
inline constexpr int layoutDiagramHeight = 42;
inline constexpr int layoutButtonPadding = 4;
inline constexpr double layoutButtonRadius = 6;
inline constexpr int captionWidth = 420;
inline constexpr int captionSpacing = 4;

// The last step's card.
inline constexpr int completeSpacing = 12;
inline constexpr int completeTop = 20;
inline constexpr int completePaddingX = 24;

// The footer: the page dots over the buttons, padded at the sides and below.
inline constexpr int footerSpacing = 16;
inline constexpr int footerPadding = 20;
inline constexpr int dotSpacing = 8;
inline constexpr int dotSide = 6;
inline constexpr int currentDotWidth = 20;

// The primary button: its label padded inside a capsule.
inline constexpr int capsulePaddingX = 15;
inline constexpr int capsulePaddingY = 7;

} // namespace OnboardingMetrics
