#pragma once

// The sizes of the settings window and of the cards, rows and controls its sections are drawn
// from, in points. The views lay themselves out with them and the tests measure with them.
namespace SettingsMetrics {

// The window's content is this large where the screen has room; it never lays out narrower, and
// only the detail pane grows. On a shorter screen the sidebar's rows close up, then the sidebar
// and the pane each scroll on their own.
inline constexpr int contentWidth = 868;
inline constexpr int contentHeight = 610;

// The sidebar: a stack of the header, the section rows, the "Add Widgets…" button and the
// version footnote, padded left, right and below.
inline constexpr int sidebarWidth = 220;
inline constexpr int sidebarSpacing = 6;
inline constexpr int sidebarPaddingX = 16;
inline constexpr int sidebarPaddingBottom = 20;
inline constexpr int headerIconSide = 34;
inline constexpr int headerSpacing = 10;
inline constexpr int headerAbove = 14;
inline constexpr int headerBelow = 18;
inline constexpr int footnoteAbove = 8;
// One section row: its symbol centred in a frame this wide, then its title.
inline constexpr double sectionSymbolFrame = 22;
inline constexpr double sectionRowSpacing = 11;
inline constexpr double sectionRowPaddingX = 11;
inline constexpr double sectionRowPaddingY = 9;
// What is left of that padding where the screen is too short for the whole sidebar.
inline constexpr double sectionRowLeastPaddingY = 3;
inline constexpr double sectionRowRadius = 7;
// The line between the sidebar and the detail pane.
inline constexpr int dividerWidth = 1;

// The detail pane: title, description and the section's cards, padded on every side.
inline constexpr int paneSpacing = 22;
inline constexpr int panePadding = 24;
// The space between a section's cards: most sections, and the roomier ones.
inline constexpr int cardSpacing = 16;
inline constexpr int wideCardSpacing = 18;

// A card: its title, box and footnote this far apart; the box's corners.
inline constexpr int cardPartSpacing = 6;
inline constexpr double cardRadius = 10;
// A card whose content is laid out by its caller: padded on every side, its parts this far apart.
inline constexpr int cardContentPadding = 16;
inline constexpr int cardContentSpacing = 12;

// A row of a card: padded left and right, above and below; its label, a flexible space at least
// `rowMinimumGap` wide and its control, with `rowSpacing` on both sides of that space; the
// title and detail lines this far apart; the separator above every row but the first.
inline constexpr int rowPaddingX = 16;
inline constexpr int rowPaddingY = 12;
inline constexpr int rowSpacing = 16;
inline constexpr int rowMinimumGap = 12;
inline constexpr int rowLineSpacing = 2;
inline constexpr double separatorHeight = 1;

// The small switch.
inline constexpr double switchWidth = 30;
inline constexpr double switchHeight = 17;

// A slider row: the label and the readout in frames this wide; the slider between them moves
// in this many steps, so that it is as good as continuous.
inline constexpr int sliderLabelWidth = 125;
inline constexpr int sliderReadoutWidth = 55;
inline constexpr int sliderSteps = 1000;

// The About section's header: the icon, and the name above the version.
inline constexpr int aboutIconSide = 90;
inline constexpr int aboutHeaderSpacing = 18;
inline constexpr int aboutNameSpacing = 6;

// A profile row of the Profiles section and a widget row of the Dock section: padded on every
// side, on a tile-coloured rounded box; the widget's icon.
inline constexpr int profileRowPadding = 16;
inline constexpr double profileRowRadius = 12;
inline constexpr int widgetRowPadding = 12;
inline constexpr double widgetRowRadius = 10;
inline constexpr int widgetIconSide = 24;

// The Appearance section's style grid: three columns, rows this far apart; each button's preview
// of four swatches on a rounded box, its name under it, the whole padded and outlined.
inline constexpr int styleColumns = 3;
inline constexpr int styleRowSpacing = 10;
inline constexpr int styleSwatchCount = 4;
inline constexpr double styleSwatchWidth = 20;
inline constexpr double styleSwatchHeight = 22;
inline constexpr double styleSwatchSpacing = 4;
inline constexpr double styleSwatchRadius = 4;
inline constexpr double stylePreviewPadding = 11;
inline constexpr double stylePreviewRadius = 12;
inline constexpr double styleNameSpacing = 9;
inline constexpr double styleButtonPadding = 8;
inline constexpr double styleOutlineRadius = 10;
inline constexpr double styleSelectedOutline = 2;
inline constexpr double styleOutline = 1;
// The background picture's sliders.
inline constexpr double maximumBackgroundBlur = 40;
inline constexpr double maximumBackgroundDim = 0.8;

// A shortcut recorder's frame, and the key chip of the app shortcuts card.
inline constexpr int recorderWidth = 170;
inline constexpr int recorderHeight = 30;
inline constexpr int keyChipPadding = 7;
inline constexpr double keyChipRadius = 6;

// The permission row's trailing part, and its "Allowed" label: the check mark, then the word.
inline constexpr int permissionAccessorySpacing = 8;
inline constexpr int permissionLabelSpacing = 4;

// A row of the profile switching rules: its switch, texts, marker and delete button this far
// apart.
inline constexpr int ruleRowSpacing = 6;
inline constexpr double ruleDeleteSide = 16;

// The layout grid: three columns of cards this far apart both ways. A card holds the layout's
// drawing, its title and its description (up to four lines in a box of fixed height, so every
// card is as tall as the others), padded, on a rounded plate with a selection outline.
inline constexpr int layoutGridColumns = 3;
inline constexpr int layoutGridSpacing = 10;
inline constexpr double layoutCardPadding = 10;
inline constexpr double layoutCardSpacing = 8;
inline constexpr double layoutDiagramHeight = 80;
inline constexpr double layoutDetailHeight = 53;
inline constexpr int layoutDetailLines = 4;
inline constexpr double layoutCardRadius = 11;
inline constexpr double layoutCardOutline = 2;

} // namespace SettingsMetrics
