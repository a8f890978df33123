#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "picture.hpp"

namespace mirzu::e2e {

struct Box {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  Point centre() const { return {left + width / 2, top + height / 2}; }
  bool contains(int x, int y) const {
    return x >= left && x < left + width && y >= top && y < top + height;
  }
};

// A state of the page as Chromium draws it (web/e2e/window-references.ts): the picture, and the
// boxes of its text runs, where the two engines' glyph antialiasing may differ.
struct TextRun {
  Box box;
  std::string text;
};
struct Reference {
  std::string name;
  Picture picture;
  std::vector<TextRun> text;
  // NAME.png and NAME.text from the references' folder (MIRZU_REFERENCE_DIR, or
  // window-references beside the program under test); throws when they are missing.
  static Reference load(const std::string& name);
  static Reference load(const std::string& name, const std::filesystem::path& dir);
  // The box of the first text run that reads `text`; throws when there is none.
  Box find(const std::string& text) const;
  // The lines of text, each grown by the room the engines' glyph advances may take.
  std::vector<Box> textAreas() const;
};

// How a picture of the window differs from a reference. Outside text a channel may be off by
// the engines' rounding of blended colours (a level or two), and a pixel that antialiasing blends
// across a shape's edge may differ. Inside a line of text the glyphs may be antialiased and
// advanced differently, but each stretch of the line, aligned, must show the same colours: every
// pixel one of the other picture's near it, or a blend of them.
struct Comparison {
  bool sameSize = false;
  long offText = 0;                         // pixels outside text beyond the rounding allowance
  std::string firstOffText;                 // where and how, for the report
  std::vector<std::string> textMismatches;  // lines of text whose colours differ
  Picture difference;  // the window's picture: differing pixels in red, in text in blue
  bool matches() const { return sameSize && offText == 0 && textMismatches.empty(); }
  std::string describe() const;
};

Comparison compare(const Picture& window, const Reference& reference);

// The scan-line overlay: a line of `scan` (alpha 0..255) every third row counted from the
// picture's bottom edge. Checked in `area` wherever four rows of one column show a flat fill.
struct ScanColour {
  Rgb colour;
  int alpha = 0;
};
struct ScanLines {
  long right = 0;  // line rows over a flat fill that show exactly the overlay's blend
  long wrong = 0;  // line rows over a flat fill that do not
  std::string firstWrong;
  std::string describe() const;
};
ScanLines checkScanLines(const Picture& picture, const Box& area, ScanColour scan,
                         const std::vector<Box>& skip);

}  // namespace mirzu::e2e
