#pragma once

// The same key presses for the data view of either toolkit, on the dump of Letters(20) (two
// full lines and a short one), and where each leaves the anchor, the caret and the length of
// the text. Both toolkits translate their keys for one editor: a translation that loses a key
// or a modifier, or passes on one that the other keeps, shows here.
#include <cstdint>

#include "views/HexEditor.h"

namespace testing_support {

struct DataViewKeyStep {
    views::CHexEditor::Key key;
    views::CHexEditor::Modifiers modifiers;
    views::CHexModel::Position anchor, caret;
    int64_t characters; // of the whole text
};

// 45 characters for each full line with its line end, 44 for the short last line.
inline constexpr int64_t kLetters20Characters = 45 + 45 + 44;

inline constexpr DataViewKeyStep kDataViewKeySteps[] = {
    {views::CHexEditor::Key::Right, views::CHexEditor::kNone, {0, 1}, {0, 1}, kLetters20Characters},
    {views::CHexEditor::Key::End, views::CHexEditor::kNone, {0, 43}, {0, 43}, kLetters20Characters},
    // over the line end
    {views::CHexEditor::Key::Right, views::CHexEditor::kNone, {1, 0}, {1, 0}, kLetters20Characters},
    {views::CHexEditor::Key::Left,
     views::CHexEditor::kNone,
     {0, 43},
     {0, 43},
     kLetters20Characters},
    {views::CHexEditor::Key::Down,
     views::CHexEditor::kNone,
     {1, 43},
     {1, 43},
     kLetters20Characters},
    {views::CHexEditor::Key::Home, views::CHexEditor::kNone, {1, 0}, {1, 0}, kLetters20Characters},
    // over the offset and its blank, to the colon
    {views::CHexEditor::Key::Right,
     views::CHexEditor::kControl,
     {1, 9},
     {1, 9},
     kLetters20Characters},
    {views::CHexEditor::Key::Right,
     views::CHexEditor::kControl | views::CHexEditor::kShift,
     {1, 9},
     {1, 11},
     kLetters20Characters},
    // collapses to the selection's start
    {views::CHexEditor::Key::Left, views::CHexEditor::kNone, {1, 9}, {1, 9}, kLetters20Characters},
    {views::CHexEditor::Key::Down, views::CHexEditor::kShift, {1, 9}, {2, 9}, kLetters20Characters},
    {views::CHexEditor::Key::End,
     views::CHexEditor::kControl | views::CHexEditor::kShift,
     {1, 9},
     {2, 44},
     kLetters20Characters},
    {views::CHexEditor::Key::Home,
     views::CHexEditor::kControl,
     {0, 0},
     {0, 0},
     kLetters20Characters},
    {views::CHexEditor::Key::End,
     views::CHexEditor::kControl,
     {2, 44},
     {2, 44},
     kLetters20Characters},
    // the characters, back from the trailing blanks
    {views::CHexEditor::Key::Left,
     views::CHexEditor::kControl,
     {2, 36},
     {2, 36},
     kLetters20Characters},
    // the same place behind the tab
    {views::CHexEditor::Key::Up, views::CHexEditor::kNone, {1, 35}, {1, 35}, kLetters20Characters},
    // The commands and the deletions.
    {views::CHexEditor::Key::A, views::CHexEditor::kControl, {0, 0}, {2, 44}, kLetters20Characters},
    {views::CHexEditor::Key::Left, views::CHexEditor::kNone, {0, 0}, {0, 0}, kLetters20Characters},
    {views::CHexEditor::Key::Delete,
     views::CHexEditor::kNone,
     {0, 0},
     {0, 0},
     kLetters20Characters - 1},
    {views::CHexEditor::Key::Z, views::CHexEditor::kControl, {0, 0}, {0, 0}, kLetters20Characters},
    {views::CHexEditor::Key::End, views::CHexEditor::kNone, {0, 43}, {0, 43}, kLetters20Characters},
    // the eight characters of the line
    {views::CHexEditor::Key::Backspace,
     views::CHexEditor::kControl,
     {0, 35},
     {0, 35},
     kLetters20Characters - 8},
    {views::CHexEditor::Key::Backspace,
     views::CHexEditor::kAlt,
     {0, 43},
     {0, 43},
     kLetters20Characters},
    // a key of no command and no move
    {views::CHexEditor::Key::Insert,
     views::CHexEditor::kNone,
     {0, 43},
     {0, 43},
     kLetters20Characters},
    {views::CHexEditor::Key::Delete,
     views::CHexEditor::kControl,
     {0, 43},
     {0, 43},
     kLetters20Characters - 2},
};

} // namespace testing_support
