#pragma once
// A read-only list of rows in columns with a header line, like the two game lists of the
// settings screen: the current row is marked and kept in view, the background colour tells
// which list the controls act on.

#include <string>
#include <vector>

#include "skin/SkinDefinition.h"
#include "skin/Widget.h"

namespace skin {

class TextGrid final : public Widget {
 public:
  struct Column {
    std::string caption;
    int width = 0;  // pixels; the last column takes what is left
  };

  explicit TextGrid(const Rect& bounds);
  void Accept(WidgetVisitor& v) const override { v.Visit(*this); }

  const std::vector<Column>& Columns() const { return columns_; }
  void SetColumns(std::vector<Column> columns);
  const std::vector<std::vector<std::string>>& Rows() const { return rows_; }
  // Replaces the rows; the current row is kept within them.
  void SetRows(std::vector<std::vector<std::string>> rows);
  // -1: no row (an empty list).
  int CurrentRow() const { return current_; }
  void SetCurrentRow(int row);
  // First row shown; follows the current row so that it stays in view.
  int TopRow() const { return top_; }
  // Rows that fit under the header.
  int VisibleRows() const;

  Color Background() const { return background_; }
  void SetBackground(Color c);
  Color TextColor() const { return textColor_; }
  const FontSpec& Font() const { return font_; }
  void SetFont(const FontSpec& font);
  int RowHeight() const { return rowHeight_; }
  void SetRowHeight(int px);

 private:
  void KeepCurrentInView();

  std::vector<Column> columns_;
  std::vector<std::vector<std::string>> rows_;
  int current_ = -1;
  int top_ = 0;
  Color background_{255, 255, 0, 255};
  Color textColor_ = kBlack;
  FontSpec font_{"DejaVuSans-Bold", 12};
  int rowHeight_ = 22;
};

}  // namespace skin
