/*
 * Keeps the grid's model: setters store columns, rows, colour, font and row height, keep the
 * current row inside the rows and the top row following it through KeepCurrentInView, and call
 * Touch so the display redraws.
 */
#include "skin/TextGrid.h"

#include <algorithm>

namespace skin {

TextGrid::TextGrid(const Rect& bounds) : Widget(bounds) {}

void TextGrid::SetColumns(std::vector<Column> columns) {
  columns_ = std::move(columns);
  Touch();
}

void TextGrid::SetRows(std::vector<std::vector<std::string>> rows) {
  rows_ = std::move(rows);
  int count = static_cast<int>(rows_.size());
  if (count == 0) {
    current_ = -1;
  } else {
    current_ = std::clamp(current_, 0, count - 1);
  }
  KeepCurrentInView();
  Touch();
}

void TextGrid::SetCurrentRow(int row) {
  int count = static_cast<int>(rows_.size());
  row = count == 0 ? -1 : std::clamp(row, 0, count - 1);
  if (row == current_) return;
  current_ = row;
  KeepCurrentInView();
  Touch();
}

int TextGrid::VisibleRows() const {
  // The header takes one row height: a height of 110 with rows of 22 gives (110 - 22) / 22 = 4
  // rows, and never fewer than 1.
  return std::max(1, (Bounds().height - rowHeight_) / std::max(1, rowHeight_));
}

void TextGrid::KeepCurrentInView() {
  int count = static_cast<int>(rows_.size());
  int visible = VisibleRows();
  if (current_ < 0) {
    top_ = 0;
    return;
  }
  if (current_ < top_) top_ = current_;
  // Scrolls only as far as needed: with 4 visible rows and current row 9, top moves from 0 to 6;
  // the clamp then stops a top past the last full page.
  if (current_ >= top_ + visible) top_ = current_ - visible + 1;
  top_ = std::clamp(top_, 0, std::max(0, count - visible));
}

void TextGrid::SetBackground(Color c) {
  if (c == background_) return;
  background_ = c;
  Touch();
}

void TextGrid::SetFont(const FontSpec& font) {
  font_ = font;
  Touch();
}

void TextGrid::SetRowHeight(int px) {
  rowHeight_ = std::max(1, px);
  KeepCurrentInView();
  Touch();
}

}  // namespace skin
