// The heat map of PSI per pair: female types in rows, male types in
// columns, each square coloured by its PSI on the scale of colour_scale.hpp,
// with PSI written in it and the count beneath while the numbers fit, and a
// mark on the pairs whose PSI is significant after Holm's adjustment.
//
// Past 30 types a side only every k-th type is labelled, so that no two
// labels touch; the squares carry no numbers and are drawn as one image.
// Past kMostSquares types a side, squares of b x b pairs are pooled into
// one, whose PSI is that of the pooled pairs: their observed frequency over
// their expected one, sum f_ij / sum f_i. f_.j.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/figures/axes.hpp"
#include "engine/figures/canvas.hpp"
#include "engine/figures/page.hpp"

namespace velutra::engine::figures {

struct HeatMapData {
  int rows = 0, columns = 0;                            // female types, male types
  std::vector<std::string> row_names, column_names;
  std::vector<double> psi;                              // rows x columns, row by row
  std::vector<std::int64_t> counts;
  std::vector<double> observed, expected;               // f_ij and f_i. f_.j, for pooling
  std::vector<bool> significant;                        // Holm-adjusted p below alpha
  std::string alpha;                                    // as the summary gives it: "0.05"
};

// The most squares a side the map draws; more types are pooled.
inline constexpr int kMostSquares = 400;
// The most types a side whose every label is written.
inline constexpr int kAllLabels = 30;

// How much larger than a column the figure of a map of `types` types a side
// must be for its squares to keep a visible size: 1 up to a few hundred
// types, at most kMostGrowth.
inline constexpr double kMostGrowth = 1.85;
double heat_map_growth(int rows, int columns);

class HeatMap {
 public:
  // Laid out for `width` points across (labels and legend included).
  HeatMap(const HeatMapData& data, const Canvas& measure, const Sizes& sizes, double width);
  ~HeatMap();
  HeatMap(HeatMap&&) noexcept;

  double width() const;
  double height() const;
  bool shows_numbers() const;
  int pooled() const;  // b: 1 when every pair has its square
  double square() const;  // a square's side, in points
  // Every k-th row and column is labelled, k as given; and the height of a
  // label's line, which k squares never undercut.
  int row_label_step() const;
  int column_label_step() const;
  double label_height() const;

  void draw(Canvas& c, double x, double y, Surface surface) const;

 private:
  struct Layout;
  std::unique_ptr<Layout> layout_;
};

}  // namespace velutra::engine::figures
